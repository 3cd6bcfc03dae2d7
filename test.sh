#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
#   ./test.sh                   all tests
#   ./test.sh -R livp           CTest arguments pass through
#   ORVEX_SANITIZE=1 ./test.sh  the same under AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The tests run in a throw-away home, in their own D-Bus session with an unlocked keyring.
exec "$root/scripts/ctest-session.sh" "$build" "$@"
