#!/usr/bin/env bash
# Writes COUNT generated levels (default 1000) under DIR and times `vantle --test DIR -j JOBS`
# (default 2) on them: random maps and definitions, some of which fault, a third of them with
# a golden trace of 2,000 passes. Then checks that --test gave every level the answer of a
# single `--check` and `--expect` run of it, and prints the time, the peak
# memory and the tally. Exits 1 when an answer differs.
#
#   bash scripts/many-levels.sh build/vantle /tmp/many 1000 2
set -euo pipefail

vantle=${1:?usage: $0 VANTLE DIR [COUNT [JOBS]]}
dir=${2:?usage: $0 VANTLE DIR [COUNT [JOBS]]}
count=${3:-1000}
jobs=${4:-2}
vantle=$(realpath "$vantle")
rm -rf "$dir"
mkdir -p "$dir"
RANDOM=18  # the same levels every time

for ((i = 0; i < count; i++)); do
  level=$dir/$(printf 'level%04d' "$i")
  mkdir -p "$level"
  # A map with a floor and walls, and a few blocks scattered above it.
  for ((row = 1; row <= 10; row++)); do
    line=""
    comma=""
    for ((column = 1; column <= 10; column++)); do
      block=0
      if ((row == 10 || column == 1 || column == 10)); then
        block=1
      elif ((RANDOM % 8 == 0)); then
        block=$((RANDOM % 3 + 1))
      fi
      line+=$comma$block
      comma=,
    done
    echo "$line"
  done >"$level/map.txt"
  # A start anywhere, rows 9 and 10 (and outside the map) included: some of them fault.
  directions=(Left Right None)
  cat >"$level/plonket.xml" <<XML
<plonket>
  <properties Gravity="$((RANDOM % 2))" XValue="$((RANDOM % 11))" YValue="$((RANDOM % 11))" Direction="${directions[RANDOM % 3]}"/>
  <animation frames="$((RANDOM % 6))" delay="$((RANDOM % 9 + 1))"/>
  <nextBlock>
    <if Item="nextBlock" Operand="NotEqual" Value="0">
      <setDirection XValue="Reverse" YValue="0"/>
    </if>
  </nextBlock>
</plonket>
XML
  if ((i % 3 == 0)); then
    "$vantle" --dir "$level" --headless --passes 2000 --trace "$level/expected.csv" 2>/dev/null || true
  fi
done

echo "== vantle --test of $count levels, -j $jobs"
start=$(date +%s.%N)
status=0
/usr/bin/time -f '%M' -o "$dir/peak-kb" "$vantle" --test "$dir" -j "$jobs" >"$dir/lines" \
  2>"$dir/errors" || status=$?
end=$(date +%s.%N)
echo "$(tail -n 1 "$dir/lines") (status $status) in $(echo "$end - $start" | bc) s," \
  "peak memory of the parent $(tail -n 1 "$dir/peak-kb") KB"

# The answer of single runs: a level fails when --check says it does not read, its forecast
# stops at a fault, or --expect finds a difference or a fault.
echo "== the same levels one by one"
differ=0
while read -r verdict name rest; do
  [ "$verdict" = PASS ] || [ "$verdict" = WARN ] || [ "$verdict" = FAIL ] || continue
  name=${name%:}
  single=PASS
  check=$("$vantle" --dir "$name" --check 2>/dev/null) || single=FAIL
  [[ $check == *"forecast: stops at"* ]] && single=FAIL
  if [ -f "$name/expected.csv" ]; then
    "$vantle" --dir "$name" --headless --expect "$name/expected.csv" >/dev/null 2>&1 || single=FAIL
  fi
  [ "$verdict" = WARN ] && verdict=PASS
  if [ "$verdict" != "$single" ]; then
    echo "differs: $name: --test says $verdict, single runs say $single"
    differ=1
  fi
done <"$dir/lines"
[ $differ -eq 0 ] && echo "every answer is that of the single runs"
exit $differ
