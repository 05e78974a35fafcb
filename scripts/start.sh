#!/usr/bin/env bash
# Builds the suite and starts it on the default installation (or on the
# configuration and command line given as arguments to tambo).
#   TAMBO_BUILD_DIR  build folder (default: build/ of the checkout)
#   TAMBO_JOBS       parallel build jobs (default: all processors)
#   TAMBO_SKIP_DEPS  not empty: do not check the Debian packages
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAMBO_BUILD_DIR:-$root/build}"
jobs="${TAMBO_JOBS:-$(nproc)}"
[ -n "${TAMBO_SKIP_DEPS:-}" ] || "$root/scripts/deps.sh"
if [ ! -x "$build/bin/tambo" ]; then
  echo "Building the suite for its first run in $build (a few minutes on a small machine)..."
fi
mkdir -p "$build"
log="$build/start-build.log"
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF >"$log" 2>&1; then
  cat "$log"
  echo "start.sh: configuring the build failed (above)."
  exit 1
fi
# The build's progress on one line while something is built; the end of the
# log when it fails.
if ! cmake --build "$build" -j"$jobs" 2>&1 | tee -a "$log" | awk '
    /(Building|Linking)/ && match($0, /^\[ *[0-9]+%\]/) { p = substr($0, RSTART + 1, RLENGTH - 2); gsub(/ /, "", p)
                                  printf "\r  building: %4s", p; shown = 1; fflush() }
    END { if (shown) print "" }'; then
  tail -n 40 "$log"
  echo "start.sh: the build failed; the whole log is $log."
  exit 1
fi
exec "$build/bin/tambo" "$@"
