#!/usr/bin/env bash
# Builds, installs the reference when missing, and runs the OCR benchmark. Arguments go to ocr_bench
# (--runs N, --keep DIR, --program PATH).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
reference=$("$root/bench/ocr/install-reference.sh")
exec "$build/bench/ocr/ocr_bench" --reference "$reference" "$@"
