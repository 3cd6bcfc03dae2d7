#!/usr/bin/env bash
# Builds, installs the peers (qimgv, eog) and xdotool from Debian when missing, and runs the viewer benchmark
# under a virtual X server; the programs use the xcb platform there. Arguments go to bench_viewer
# (--runs N, --steps N, --work DIR, cases startup step listing).
# Debian's Qt has no reader for HEIC, HEIF, AVIF or LIVP: the prefetch cannot size those files and skips them,
# so the fixtures here are JPEGs only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
missing=()
for tool in qimgv eog xdotool xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  # Without recommends: eog's would bring the desktop portal, whose D-Bus service changes what other programs
  # on the machine see of the session.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qimgv eog xdotool xvfb dbus-x11 >/dev/null
fi
unset QT_QPA_PLATFORM
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/viewer/bench_viewer" "$@"
