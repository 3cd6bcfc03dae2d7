#!/usr/bin/env bash
# Installs the benchmark's reference, @gutenye/ocr-node 1.4.8, outside the repository (no install scripts run)
# and puts the reference script beside it. Prints the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-${ORVEX_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvex-deps}/bench}
mkdir -p "$dir"
cd "$dir"
[ -f package.json ] || printf '{"name":"orvex-ocr-bench","private":true}\n' >package.json
if [ ! -f node_modules/@gutenye/ocr-node/package.json ] \
  || ! grep -q '"version": "1.4.8"' node_modules/@gutenye/ocr-node/package.json; then
  npm install --ignore-scripts --no-audit --no-fund @gutenye/ocr-node@1.4.8 >&2
fi
cp "$here/reference.mjs" "$dir/orvex-reference.mjs"
printf '%s\n' "$dir"
