#!/usr/bin/env bash
# Builds and runs the translation benchmark, then the OpenCV reference on the masks it wrote.
#   bench/translation/run.sh [--keep DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
# The system interpreter, which is where the distribution's OpenCV package installs.
python=/usr/bin/python3
if ! "$python" -c 'import cv2' 2>/dev/null; then
  apt-get install -y python3-opencv >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${1:-}" = --keep ]; then work=${2:?a folder is needed}; mkdir -p "$work"; trap - EXIT; fi
QT_QPA_PLATFORM=offscreen "$build/bench/translation/translation_bench" "$work"
"$python" "$root/bench/translation/telea.py" "$work"
