#!/usr/bin/env bash
# Runs CTest in a throw-away home, inside a private D-Bus session with gnome-keyring's secret store unlocked, so
# that the tests never write into the user's home (Qt's file-dialog history in QtProject.conf, dconf's and the
# portals' caches, settings of the programs the tests run) and the keyring tests talk to a real Secret Service
# and never to the user's own. Its runtime and temporary folders are throw-away ones too, so nothing of the
# session lands in the login's runtime folder or stays in the system's temporary folder.
#   ctest-session.sh <build folder> [CTest arguments]
set -euo pipefail
build=$1; shift

if [ "${ORVEX_TEST_SESSION:-}" != inside ]; then
  # The home is moved before the session starts: the D-Bus daemon and every service it starts on demand
  # (dconf, the document portal) inherit this environment.
  # Unix sockets are made inside the scratch folder (the keyring's control socket in runtime/keyring/, the
  # tests' local servers in the temporary folder), and a socket's path has at most 107 bytes: a temporary folder
  # with too long a path for that is passed over for /tmp.
  base=${TMPDIR:-/tmp}
  if [ "${#base}" -gt 56 ]; then
    echo "ctest-session: TMPDIR is too long a path for the sockets of the session; using /tmp" >&2
    base=/tmp
  fi
  scratch=$(mktemp -d "$base/orvex-test-home.XXXXXX")
  cleanup() {
    # A service of the session may have left a FUSE mount (the document portal's) in the runtime folder;
    # never delete through one.
    local mount
    while read -r mount; do
      fusermount -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done < <(awk -v prefix="$scratch/" 'index($2, prefix) == 1 { print $2 }' /proc/self/mounts 2>/dev/null | sort -r)
    rm -rf --one-file-system "$scratch"
  }
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # The runtime folder is the session's own whatever the login's is: the keyring daemon started below puts its
  # control socket there (in the login's folder it would replace the socket that login and screen unlock talk
  # to), and the session's services leave their folders there (dbus-1/, dconf/, doc/, ccache's ccache-tmp/,
  # which even the ccache query below makes).
  export XDG_RUNTIME_DIR=$scratch/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # A keyring named by the login's environment is the login's: the session starts its own.
  unset GNOME_KEYRING_CONTROL GNOME_KEYRING_PID
  # Temporary files too: a test program that is killed leaves its temporary folders behind, and these go with
  # the scratch folder. The scratch folder sits in the temporary folder given, so they stay on its file system,
  # and the folder is shared and sticky as /tmp is: tests that start a program as another user (nobody) give it
  # files in their temporary folders, so the scratch folder lets others pass through (but not list it).
  export TMPDIR=$scratch/tmp
  mkdir -m 1777 "$TMPDIR"
  chmod 711 "$scratch"
  # What the tests that build (the release test) reuse from the real home: the compiler cache and the
  # downloaded dependencies, found as the build found them.
  if [ -z "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
    if cache_dir=$(ccache --get-config cache_dir 2>/dev/null) && [ -n "$cache_dir" ]; then
      export CCACHE_DIR=$cache_dir
    fi
  fi
  export ORVEX_DEPS_DIR=${ORVEX_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvex-deps}
  export HOME=$scratch/home
  mkdir -m 700 "$HOME"
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share \
    XDG_STATE_HOME=$HOME/.local/state
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
  status=0
  ORVEX_TEST_SESSION=inside dbus-run-session -- "$0" "$build" "$@" || status=$?
  exit "$status"
fi

# Inside the session. The keyring lives in the throw-away data folder; its control socket in the runtime folder.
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
unset ORVEX_TEST_SESSION
# The keyring test runs only here, where it must pass.
export ORVEX_TEST_KEYRING=1
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
