#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvex with the given arguments.
#   ./run.sh [path]            open the viewer window, with an image, video or folder
#   ./run.sh --ocr image.png   recognise the text of one image (works headless)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
exe=$build/Orvex.app/Contents/MacOS/Orvex
if [ ! -x "$exe" ]; then
  echo "The build made no Orvex program; see the build output above." >&2
  exit 1
fi
# Without a display only the command-line modes can run (on the offscreen platform); the window needs one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  for argument in "$@"; do
    case "$argument" in
      --ocr|--ocr=*|-h|--help|--help-all|--bundle-self-test) export QT_QPA_PLATFORM=offscreen ;;
    esac
  done
  if [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Orvex opens its window on a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM)." >&2
    exit 1
  fi
fi
exec "$exe" "$@"
