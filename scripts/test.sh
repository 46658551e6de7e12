#!/usr/bin/env bash
# Builds Vantle and runs the whole test suite: once with GCC, once with Clang under
# AddressSanitizer and UndefinedBehaviorSanitizer; warnings are errors in both. The
# benchmarks are built, not run. Windowed tests start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== GCC build and tests"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTLE_WERROR=ON -DVANTLE_BENCH=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== Every level in levels/, as a CI job checks them"
build-test/vantle --test levels

echo "== Clang build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTLE_WERROR=ON -DVANTLE_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Fuzzing: each target for 30 seconds"
bash scripts/fuzz.sh 30

echo "== Soak: every sample level, sanitizers on, memory must stay flat"
bash scripts/soak.sh 100000
