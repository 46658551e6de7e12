#!/usr/bin/env bash
# Soak: runs every sample level in levels/ headless for PASSES passes (default 10,000,000)
# under AddressSanitizer and UndefinedBehaviorSanitizer, and checks that memory stays flat:
# each level runs once for a tenth of the passes and once for all of them, and the peak
# resident memory of the long run may exceed that of the short one only by a small slack.
# Prints one line per level; exits 1 on any sanitizer report, fault or growth. Then holds the
# whole future against the real run over PASSES / 50 generated levels, from a seed of the day
# (VANTLE_SOAK_SEED to choose one), beyond the few hundred the test suite makes.
#
#   bash scripts/soak.sh            # the full soak, some hours
#   bash scripts/soak.sh 100000     # a short one
set -euo pipefail
cd "$(dirname "$0")/.."

passes=${1:-10000000}
if ! [[ $passes =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [PASSES]" >&2
  exit 2
fi
short=$((passes / 10 > 0 ? passes / 10 : 1))
slack_kb=2048  # allocator and sanitizer bookkeeping that settles late

if [ ! -x /usr/bin/time ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends time >/dev/null
fi

# The same configuration as the sanitizer half of scripts/test.sh, so the two share one build.
build=build-asan
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVANTLE_WERROR=ON -DVANTLE_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$build" -j2 --target vantle >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

work=$(mktemp -d "${TMPDIR:-/tmp}/vantle-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs one level for n passes; sets seconds and peak_kb, or reports and returns 1.
run_level() {
  local dir=$1 n=$2 log=$work/run.log start end status=0
  start=$(date +%s.%N)
  /usr/bin/time -v -o "$work/time.txt" "$build/vantle" --dir "$dir" --passes "$n" --headless \
    >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  if [ "$status" -ne 0 ] || grep -qE 'Sanitizer|runtime error' "$log"; then
    echo "$(basename "$dir"): $n passes: exit $status" >&2
    head -40 "$log" >&2
    return 1
  fi
}

failed=0
for dir in levels/*/; do
  dir=${dir%/}
  [ -f "$dir/map.txt" ] && [ -f "$dir/plonket.xml" ] || continue
  name=$(basename "$dir")
  if ! run_level "$dir" "$short"; then failed=1; continue; fi
  short_kb=$peak_kb
  if ! run_level "$dir" "$passes"; then failed=1; continue; fi
  verdict=flat
  if [ "$peak_kb" -gt $((short_kb + slack_kb)) ]; then
    verdict="GROWS by $((peak_kb - short_kb)) KB"
    failed=1
  fi
  printf '%s: %d passes in %s s, peak RSS %d KB (%d passes: %d KB), %s\n' \
    "$name" "$passes" "$seconds" "$peak_kb" "$short" "$short_kb" "$verdict"
done

levels=$((passes / 50 > 0 ? passes / 50 : 1))
seed=${VANTLE_SOAK_SEED:-$(date +%Y%m%d)}
cmake --build "$build" -j2 --target vantle_tests >/dev/null
if ! VANTLE_SOAK_LEVELS=$levels VANTLE_SOAK_SEED=$seed "$build/tests/vantle_tests" \
    --gtest_filter='GeneratedFuture.*' --gtest_brief=1 >"$work/future.log" 2>&1; then
  echo "generated levels, seed $seed: the future and the run disagree" >&2
  head -60 "$work/future.log" >&2
  failed=1
else
  grep ' levels: ' "$work/future.log" || true
fi
exit "$failed"
