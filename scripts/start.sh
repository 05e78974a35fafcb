#!/usr/bin/env bash
# Builds the suite and starts it on the default installation (or on the
# configuration and command line given as arguments to tambo).
#   TAMBO_BUILD_DIR  build folder (default: build/ of the checkout)
#   TAMBO_JOBS       parallel build jobs (default: all processors)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAMBO_BUILD_DIR:-$root/build}"
jobs="${TAMBO_JOBS:-$(nproc)}"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
exec "$build/bin/tambo" "$@"
