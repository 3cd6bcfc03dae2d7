#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvex with the given arguments.
#   ./run.sh [path]            open an image, video or folder
#   ./run.sh --ocr image.png   recognise the text of one image (works headless)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
exe=$build/Orvex.app/Contents/MacOS/Orvex
if [ ! -x "$exe" ]; then
  echo "Orvex has no program to start yet in this build (only its libraries and tests)." >&2
  exit 1
fi
# Without a display the command-line modes still work on the offscreen platform.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec "$exe" "$@"
