#!/usr/bin/env bash
# Builds, installs the peers (qimgv, eog with libheif's pixbuf loader for HEIC) and the X tools from Debian
# when missing, and runs the viewer benchmark under a virtual X server; the programs use the xcb platform
# there. Arguments go to bench_viewer (see bench/viewer/main.cpp: --runs N, --steps N, --load N, cases).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
missing=()
for tool in qimgv eog xvfb-run dbus-run-session heif-enc; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
loaders=$(ls /usr/lib/*/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-heif.so 2>/dev/null || true)
if [ ${#missing[@]} -gt 0 ] || [ -z "$loaders" ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update -qq
  # Without recommends: eog's would bring the desktop portal, whose D-Bus service changes what other programs
  # on the machine see of the session. The pixbuf loader must match the installed libheif (backports).
  # The policy is read whole before it is searched: under pipefail, a grep that stops at its first match can
  # end the pipe with apt-cache's broken-pipe status and the test would read as "no backport".
  heif=heif-gdk-pixbuf
  policy=$(apt-cache policy heif-gdk-pixbuf)
  case "$policy" in *bpo*) heif=heif-gdk-pixbuf/bookworm-backports ;; esac
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends \
    qimgv eog "$heif" xvfb dbus-x11 libheif-examples >/dev/null
fi
unset QT_QPA_PLATFORM
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/viewer/bench_viewer" "$@"
