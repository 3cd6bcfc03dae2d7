#!/usr/bin/env bash
# Runs CTest inside a private D-Bus session with gnome-keyring's secret store unlocked, so the
# keyring tests talk to a real Secret Service and never to the user's own.
set -euo pipefail
build=$1; shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A throw-away keyring folder and runtime folder (the daemon's control socket lives there).
export XDG_DATA_HOME=$scratch/data
mkdir -p "$XDG_DATA_HOME"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$scratch/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
if command -v gnome-keyring-daemon >/dev/null; then
  # --unlock creates the login keyring with this password and makes it the default collection.
  if keyring_env=$(printf 'orvex-test' | gnome-keyring-daemon --unlock --components=secrets); then
    eval "$keyring_env"
    export GNOME_KEYRING_CONTROL 2>/dev/null || true
  else
    echo "ctest-session: gnome-keyring-daemon did not start; the keyring test will fail" >&2
  fi
else
  echo "ctest-session: gnome-keyring-daemon is missing; the keyring test will fail" >&2
fi
# The keyring test runs only here, where it must pass.
export ORVEX_TEST_KEYRING=1
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
