#!/usr/bin/env bash
# Builds the clipboard benchmark, installs the X server and xclip from Debian when missing, and runs it under a
# virtual X server, where the program uses the xcb platform and xclip pastes as another program would.
# Arguments go to bench_clipboard (--runs N, --work DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
missing=()
for tool in xclip xvfb-run; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends xclip xvfb xauth >/dev/null
fi
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/clipboard/bench_clipboard" "$@"
