#!/usr/bin/env bash
# Builds and tests the suite as CI does, warnings as errors. Every test runs
# twice: in a GCC build under AddressSanitizer + UndefinedBehaviorSanitizer,
# and in a clang Release build (the other compiler at full optimisation,
# where undefined behaviour the others forgive shows). A GCC Release build
# (what a packager builds, with the benchmarks) and the clang fuzz build
# (every library instrumented; each fuzz target replays its corpus) prove
# that those build types build too. CMakePresets.json names the same builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -n "${TAMBO_SKIP_DEPS:-}" ] || "$root/scripts/deps.sh" --test
jobs="$(nproc)"
# Runs the tests of one build folder (then environment settings for them)
# and adds their number to passed for the closing line.
passed=0
run_tests() {
  local dir=$1 log n
  shift
  log="$(mktemp)"
  (cd "$dir" && env "$@" ctest --output-on-failure --no-tests=error -j"$jobs") | tee "$log"
  n="$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)"
  rm -f "$log"
  passed=$((passed + ${n:-0}))
}
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON -DBUILD_TESTS=ON \
  -DBUILD_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
run_tests "$root/build-asan" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-clang" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_TESTS=ON \
  -DBUILD_BENCH=OFF
cmake --build "$root/build-clang" -j"$jobs"
run_tests "$root/build-clang"
# The checks of .clang-tidy over every source file of the programs and their
# libraries, from the clang build's compile commands.
run-clang-tidy -quiet -p "$root/build-clang" -j"$jobs" "$root/(platform|shared|formpad|print|tambo)/" \
  >"$root/build-clang/clang-tidy.log" 2>&1 || { grep -E "(warning|error):" "$root/build-clang/clang-tidy.log"; exit 1; }
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=ON
cmake --build "$root/build-release" -j"$jobs"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DWERROR=ON \
  -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
cmake --build "$root/build-fuzz" -j"$jobs"
for target in "$root"/build-fuzz/bin/fuzz_*; do
  name="$(basename "$target")"
  ASAN_OPTIONS=detect_leaks=1 "$target" -runs=0 "$root/fuzz/corpus/$name"
done
# Every step above stops the script when it fails: reaching here, all passed.
echo "tests: $passed passed, 0 failed"
