#!/usr/bin/env bash
# The build's copy of the sample beside the program (cmake/CopySample.cmake, run as the build
# runs it): it follows the sample, but a copy changed since it was made is kept, and said so.
# Usage: SampleCopyTest.sh REPOSITORY
set -euo pipefail

script="$(cd "$1" && pwd)/cmake/CopySample.cmake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The build's step: copies sample/map.txt to copy/map.txt, its message in said.txt.
copy() {
  cmake -DSAMPLE=sample/map.txt -DCOPY=copy/map.txt -DSTAMP=copy/stamp/map.txt -P "$script" \
    >said.txt 2>&1 || fail "the copy step failed: $(cat said.txt)"
}
# The copy holds exactly this text.
holds() {
  local what="$1" text="$2"
  [ "$(cat copy/map.txt)" = "$text" ] || fail "$what: the copy holds '$(cat copy/map.txt)', not '$text'"
}
quiet() {
  [ -s said.txt ] && fail "$1: the step said: $(cat said.txt)"
  return 0
}
kept() {
  grep -q "^vantle: copy/map.txt is kept as it is: it was changed since the build copied it from sample/map.txt" said.txt ||
    fail "$1: the step did not say the copy is kept: '$(cat said.txt)'"
}

mkdir sample copy
echo "1,0" >sample/map.txt
copy && holds "a first copy" "1,0" && quiet "a first copy"
echo "2,0" >sample/map.txt
copy && holds "an untouched copy follows the sample" "2,0" && quiet "an untouched copy"

# A save beside the program outlives every later change of the sample, and each build says so.
echo "2,7" >copy/map.txt
echo "3,0" >sample/map.txt
copy && holds "an edited copy" "2,7" && kept "an edited copy"
echo "4,0" >sample/map.txt
copy && holds "an edited copy, at the next build" "2,7" && kept "the next build"

# Deleted, the copy is the sample's again, and follows it from then on.
rm copy/map.txt
copy && holds "a deleted copy" "4,0" && quiet "a deleted copy"
echo "5,0" >sample/map.txt
copy && holds "the new copy follows the sample" "5,0"

# A copy edited into the sample's bytes is the sample's again.
echo "6,0" >copy/map.txt
echo "6,0" >sample/map.txt
copy && quiet "a copy equal to the sample"
echo "7,0" >sample/map.txt
copy && holds "a copy equal to the sample follows it" "7,0"

# A copy from a build before the stamps: kept when it differs from the sample.
rm -r copy/stamp
echo "mine" >copy/map.txt
copy && holds "an old build's edited copy" "mine" && kept "an old build's edited copy"
rm -r copy/stamp 2>/dev/null || true
cp sample/map.txt copy/map.txt
copy && quiet "an old build's copy of the sample"
echo "8,0" >sample/map.txt
copy && holds "an old build's copy of the sample follows it" "8,0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
