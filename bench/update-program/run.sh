#!/usr/bin/env bash
# Start to "ready" of the update program for a 1 GiB update archive, beside the same passes over the same files
# done by coreutils and unzip (hash the staged bundle, copy the archive, hash it, unpack it, hash the unpacked
# bundle). Needs about 4 GiB of disk in the work folder; the fixture is kept there for later runs.
#   bench/update-program/run.sh [--runs N] [--bytes N] [--work DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVEX_BUILD_DIR:-$root/build}
cmake --build "$build" --target bench_update_program >/dev/null
if ! command -v unzip >/dev/null; then
  apt-get update -qq && apt-get install -y -qq --no-install-recommends unzip >/dev/null
fi
exec "$build/bench/update-program/bench_update_program" --work "$build/bench-update-program" "$@"
