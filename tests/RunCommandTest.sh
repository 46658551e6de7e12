#!/usr/bin/env bash
# The run command as the README shows it, started from a directory other than the repository:
# relative paths count from there, standard output is the program's alone, and the copy of the
# sample beside the program follows every edit of the sample but keeps an edit of its own.
# Usage: RunCommandTest.sh REPOSITORY WORKDIR. WORKDIR keeps its build between runs, so the
# program is built once; the sample level it copies is a scratch copy of levels/room in WORKDIR,
# never the repository's own.
set -euo pipefail

repo="$(cd "$1" && pwd)"
work="$2"
build="$work/build"
sample="$work/sample"
caller="$work/caller"
export VANTLE_BUILD_DIR="$build"
export CMAKE_BUILD_PARALLEL_LEVEL=2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Compares two files, showing both when they differ.
same() {
  local what="$1" expected="$2" actual="$3"
  if ! cmp -s "$expected" "$actual"; then
    fail "$what"
    echo "--- expected" >&2 && cat "$expected" >&2
    echo "--- actual" >&2 && cat "$actual" >&2
  fi
}

rm -rf "$sample" "$caller"
mkdir -p "$work" "$caller/levels"
cp -r "$repo/levels/room" "$sample"
cmake -S "$repo" -B "$build" -DVANTLE_TESTS=OFF -DVANTLE_SAMPLE_LEVEL="$sample" >/dev/null

# The caller's own levels/pit starts the enemy one row lower than the repository's, so a run
# that read the repository's level would show.
cp -r "$repo/levels/pit" "$caller/levels/pit"
python3 - "$caller/levels/pit/plonket.xml" <<'EOF'
import re, sys
path = sys.argv[1]
text = open(path).read()
moved = re.sub(r'(<properties[^>]*YValue=")(\d+)"', lambda m: m.group(1) + str(int(m.group(2)) + 1) + '"', text, count=1)
assert moved != text, "no start row in " + path
open(path, "w").write(moved)
EOF

# 1. As the README shows it: stdout is exactly the CSV, paths are the caller's.
cd "$caller"
bash "$repo/scripts/run.sh" --dir levels/pit --headless --passes 3 --trace - >t.csv
"$build/vantle" --dir "$caller/levels/pit" --headless --passes 3 --trace - >expected.csv
"$build/vantle" --dir "$repo/levels/pit" --headless --passes 3 --trace - >repository.csv
same "stdout of run.sh is the trace of the caller's levels/pit" expected.csv t.csv
cmp -s expected.csv repository.csv && fail "the caller's level and the repository's run alike"
[ "$(wc -l <t.csv)" -eq 4 ] || fail "the trace has a header and 3 rows"

bash "$repo/scripts/run.sh" --dir levels/pit --headless --passes 3 --trace out.csv --png out.png >quiet.txt
same "--trace FILE is written in the caller's directory" expected.csv out.csv
[ -s out.png ] || fail "--png FILE is written in the caller's directory"
[ -s quiet.txt ] && fail "run.sh with --trace FILE wrote to stdout: $(cat quiet.txt)"

# 2. Without --dir the command opens the sample itself: the repository's levels/room.
bash "$repo/scripts/run.sh" --dump >dump.json
"$build/vantle" --dir "$repo/levels/room" --dump >expected.json
same "run.sh --dump reads levels/room" expected.json dump.json
echo "vantle $(sed -n 's/^project(Vantle VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")" >version.txt
bash "$repo/scripts/run.sh" --version >shown.txt
same "run.sh --version" version.txt shown.txt

# 3. The copy beside the program follows the sample through the run command's build.
same "the copy of map.txt" "$sample/map.txt" "$build/map.txt"
same "the copy of plonket.xml" "$sample/plonket.xml" "$build/plonket.xml"
sed -i '2s/^1,0/1,1/' "$sample/map.txt"
cmp -s "$sample/map.txt" "$repo/levels/room/map.txt" && fail "the edit changed nothing"
bash "$repo/scripts/run.sh" --check >/dev/null
same "the copy of the edited map.txt" "$sample/map.txt" "$build/map.txt"
"$build/vantle" --dump >copy.json
"$build/vantle" --dir "$sample" --dump >edited.json
same "the program reads the edited copy beside it" edited.json copy.json

# An edit of the copy is not overwritten while the sample stays as it is.
echo "<!-- tried out beside the program -->" >>"$build/plonket.xml"
cp "$build/plonket.xml" edited-copy.xml
bash "$repo/scripts/run.sh" --check >/dev/null
same "the edited copy after another build" edited-copy.xml "$build/plonket.xml"

# Nor when the sample changes: the build keeps the edit and says so, through the run command
# as well; the copy of map.txt, untouched, still follows its sample.
echo "<!-- a later change of the sample -->" >>"$sample/plonket.xml"
sed -i '3s/^0,0/0,1/' "$sample/map.txt"
bash "$repo/scripts/run.sh" --check >/dev/null 2>said.txt
same "the edited copy after the sample changed" edited-copy.xml "$build/plonket.xml"
same "the untouched copy of map.txt follows its sample" "$sample/map.txt" "$build/map.txt"
grep -q "^vantle: $build/plonket.xml is kept as it is" said.txt ||
  fail "run.sh did not say the copy is kept: $(cat said.txt)"
grep -q "map.txt is kept" said.txt && fail "run.sh said the copy of map.txt is kept"
# Deleted, the copy is the sample's again.
rm "$build/plonket.xml"
bash "$repo/scripts/run.sh" --check >/dev/null 2>said.txt
same "the deleted copy after another build" "$sample/plonket.xml" "$build/plonket.xml"
grep -q "is kept" said.txt && fail "run.sh said a fresh copy is kept: $(cat said.txt)"

# 4. The manual's example of a run that differs from its trace is what the program prints: the
# pit's golden trace with the frame of pass 1999 changed to 0.
mkdir -p "$caller/readme/levels/pit"
cd "$caller/readme"
sed '2000s/,[0-9]*$/,0/' "$repo/levels/pit/expected.csv" >levels/pit/expected.csv
grep -o 'vantle: levels/pit/expected.csv: pass [^`]*' "$repo/docs/command-line.md" >readme.txt ||
  fail "the manual shows no --expect message"
status=0
"$build/vantle" --dir "$repo/levels/pit" --headless --expect levels/pit/expected.csv 2>said.txt ||
  status=$?
[ "$status" -eq 3 ] || fail "a run that differs from its trace ends with status $status, not 3"
same "the manual's --expect message" readme.txt said.txt

# 5. The README's tour, step by step as a newcomer types it, from a directory of their own: each
# of its examples is what the program says.
mkdir -p "$caller/tour"
cd "$caller/tour"
# The n-th block of program output in the README, without its "$ command" line.
example() {
  awk -v want="$1" '/^```text$/ { n++; inside = (n == want); next }
                    /^```$/ { inside = 0 } inside && !/^\$ / { print }' "$repo/README.md"
}
bash "$repo/scripts/run.sh" --new my-level >said.txt 2>/dev/null
example 1 >readme.txt
same "the README's --new example" readme.txt said.txt
sed -i 's/Direction="Left"/Direction="Lfet"/' my-level/plonket.xml
"$build/vantle" --dir my-level --check >/dev/null 2>said.txt
example 2 >readme.txt
same "the README's warning of a misspelt direction" readme.txt said.txt
sed -i 's/Direction="Lfet"/Direction="Left"/' my-level/plonket.xml
"$build/vantle" --dir my-level --check >said.txt
example 3 >readme.txt
same "the README's --check example" readme.txt said.txt
"$build/vantle" --dir my-level --until turn >said.txt
example 4 >readme.txt
same "the README's --until example" readme.txt said.txt
(cd "$repo" && "$build/vantle" --test levels) >said.txt
example 5 >readme.txt
same "the README's --test example" readme.txt said.txt
status=0
"$build/vantle" --new my-level >/dev/null 2>said.txt || status=$?
[ "$status" -eq 2 ] || fail "--new over a level ends with status $status, not 2"
grep -q "my-level/map.txt, my-level/plonket.xml" said.txt || fail "--new over a level does not name its files"

cd /
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
