#!/usr/bin/env bash
# Provisions (when something is missing) and builds. Prints the build folder on its last line.
#   ORVEX_SANITIZE=1  build with ASan + UBSan in build-asan/
#   ORVEX_TSAN=1      build with ThreadSanitizer in build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
vars=$("$root/scripts/provision.sh")
ORVEX_ORT_PREFIX=$(printf '%s\n' "$vars" | sed -n 's/^ORVEX_ORT_PREFIX=//p')
ORVEX_MODELS_DIR=$(printf '%s\n' "$vars" | sed -n 's/^ORVEX_MODELS_DIR=//p')

build=${ORVEX_BUILD_DIR:-$root/build}
# Paths relative to the source folder in the compiler cache, so another copy of the tree (the release test's)
# reuses what this build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
extra=()
if [ "${ORVEX_SANITIZE:-0}" = 1 ]; then build=${ORVEX_BUILD_DIR:-$root/build-asan}; extra+=(-DORVEX_SANITIZE=ON); fi
if [ "${ORVEX_TSAN:-0}" = 1 ]; then build=${ORVEX_BUILD_DIR:-$root/build-tsan}; extra+=(-DORVEX_TSAN=ON); fi

if [ ! -f "$build/build.ninja" ] || [ "$root/CMakeLists.txt" -nt "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEX_ORT_PREFIX="$ORVEX_ORT_PREFIX" -DORVEX_MODELS_DIR="$ORVEX_MODELS_DIR" "${extra[@]}" >&2
fi
cmake --build "$build" >&2
printf '%s\n' "$build"
