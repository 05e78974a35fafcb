#!/usr/bin/env bash
# Builds and tests the suite as CI does, warnings as errors: the plain build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build and a clang Release
# build (the other compiler at full optimisation, where undefined behaviour
# the others forgive shows) run every test; a Release build with GCC (what a
# packager builds) and the clang fuzz build (every library instrumented; each
# fuzz target replays its corpus) prove that those build types build too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -n "${TAMBO_SKIP_DEPS:-}" ] || "$root/scripts/deps.sh" --test
jobs="$(nproc)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DBUILD_TESTS=ON -DBUILD_BENCH=ON
cmake --build "$root/build" -j"$jobs"
# A build folder that start.sh configured without tests would pass vacuously.
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j"$jobs")
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON -DBUILD_TESTS=ON \
  -DBUILD_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --no-tests=error -j"$jobs")
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-clang" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_TESTS=ON \
  -DBUILD_BENCH=OFF
cmake --build "$root/build-clang" -j"$jobs"
(cd "$root/build-clang" && ctest --output-on-failure --no-tests=error -j"$jobs")
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
cmake --build "$root/build-release" -j"$jobs"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DWERROR=ON \
  -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
cmake --build "$root/build-fuzz" -j"$jobs"
for target in "$root"/build-fuzz/bin/fuzz_*; do
  name="$(basename "$target")"
  ASAN_OPTIONS=detect_leaks=1 "$target" -runs=0 "$root/fuzz/corpus/$name"
done
