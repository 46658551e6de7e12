#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each one for SECONDS seconds (default 60), one after another: the map reader, the
# definition reader, a whole headless run, the exact forecast against the bounded one, the
# trace reader, the editor's rewrite of the start cell, and the language server's message
# reader. Each target works on a copy of its seed corpus in a scratch directory (the forecast
# on the run's), so the repository's corpus never changes. Findings (crash-*,
# timeout-*, oom-*, leak-*) go to fuzz/findings/<target>/. Exits 1 when anything was found.
#
#   bash scripts/fuzz.sh 30       # a quick look
#   bash scripts/fuzz.sh 600      # the long run
#
# With KEEP_GOING=1 a target does not stop at its first finding but runs its whole time
# (libFuzzer's fork mode), collecting every finding on the way.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi
root=$PWD
build=$root/build-fuzz

# Configured at every call: a configuration of an older tree would not know a new target.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DVANTLE_FUZZ=ON -DVANTLE_TESTS=OFF \
  -DVANTLE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_map fuzz_definition fuzz_run fuzz_forecast fuzz_trace \
  fuzz_startcell fuzz_messages >/dev/null

# The scratch directory holds the corpus copies, the logs and the files each target feeds the
# game (VANTLE_FUZZ_DIR); in memory when /dev/shm is there.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/vantle-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export VANTLE_FUZZ_DIR=$work/inputs

keep_going=()
if [ "${KEEP_GOING:-0}" = 1 ]; then
  keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

found=0
for target in map definition run forecast trace startcell messages; do
  dict=fuzz/xml.dict
  [ "$target" = map ] && dict=fuzz/map.dict
  [ "$target" = trace ] && dict=fuzz/trace.dict
  [ "$target" = messages ] && dict=fuzz/lsp.dict
  findings=$root/fuzz/findings/$target
  mkdir -p "$findings"
  before=$(find "$findings" -type f | wc -l)
  # The forecast reads levels as the whole run does, from the same seeds.
  corpus=$target
  [ "$target" = forecast ] && corpus=run
  cp -r "fuzz/corpus/$corpus" "$work/$target"

  # A hang is an input that takes more than a second. A whole run is allowed ten: under
  # AddressSanitizer its 10,000 passes of a full playfield take some 3.5 seconds of drawing.
  timeout=1
  [ "$target" = run ] && timeout=10

  status=0
  started=$SECONDS
  (cd "$work" && exec "$build/fuzz/fuzz_$target" "$work/$target" -dict="$root/$dict" \
    -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=256 -max_len=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 "${keep_going[@]}" \
    >"$work/$target.log" 2>&1) || status=$?

  after=$(find "$findings" -type f | wc -l)
  stat() { grep -o "stat::$1: *[0-9]*" "$work/$target.log" | tail -1 | grep -o '[0-9]*$' || true; }
  cover=$(grep -o 'cov: [0-9]*' "$work/$target.log" | tail -1 || true)
  if [ ${#keep_going[@]} -eq 0 ]; then
    echo "fuzz_$target: $((SECONDS - started)) s, $(stat number_of_executed_units) inputs," \
      "$(stat average_exec_per_sec) per second, ${cover:-cov: ?}, peak $(stat peak_rss_mb) MB," \
      "slowest $(stat slowest_unit_time_sec) s, $((after - before)) new findings, exit $status"
  else
    # Fork mode keeps no totals of its own; its last progress line has them.
    echo "fuzz_$target: $((SECONDS - started)) s, $(grep -E '^#[0-9]+: cov:' "$work/$target.log" | tail -1)," \
      "$((after - before)) new findings, exit $status"
  fi
  if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
    found=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|fuzz: broken rule|terminate called|  what\(\)|ALARM|==[0-9]+== ERROR: libFuzzer)' \
      "$work/$target.log" | head -20 || true
    cp "$work/$target.log" "$findings/fuzz_$target.log"
    echo "  log: fuzz/findings/$target/fuzz_$target.log"
  fi
done
exit "$found"
