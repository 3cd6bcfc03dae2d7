#!/usr/bin/env bash
# Runs CTest inside a private D-Bus session with gnome-keyring's secret store unlocked, so the
# keyring tests talk to a real Secret Service and never to the user's own.
set -euo pipefail
build=$1; shift
if command -v gnome-keyring-daemon >/dev/null; then
  export XDG_DATA_HOME=$(mktemp -d)   # a throw-away keyring folder
  eval "$(printf 'orvex-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
fi
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
