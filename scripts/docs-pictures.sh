#!/usr/bin/env bash
# Makes the manual's pictures of the window again: docs/overlay.png, forecast.png, ghosts.png,
# panel.png, panel-below.png and editing.png, each made as the text beside it says, by the
# program itself: it runs on a private Xvfb, xdotool gives it the keys and clicks, and F12 saves
# what the window shows. The program is built afresh in a directory of its own, which goes
# when the script ends (VANTLE_BUILD_DIR builds in, and keeps, the directory given instead).
# The levels are copies in a directory of their own, so the pictures are all that changes in
# the repository; running the script again makes the same pictures. Look at each one before
# committing it.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
started=() # the processes this script started, ended by their ids on the way out

finish() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "docs-pictures.sh: $*" >&2
  [ -s "$work/vantle.err" ] && sed 's/^/  vantle: /' "$work/vantle.err" >&2
  exit 1
}

# A clean build of the program alone; the build's log is shown only when it fails.
bash "$repo/scripts/install-deps.sh" >&2
build="${VANTLE_BUILD_DIR:-$work/build}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p "$build"
configure=()
[ -f "$build/CMakeCache.txt" ] || configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTLE_TESTS=OFF)
echo "Building vantle in $build" >&2
if ! { cmake -S "$repo" -B "$build" "${configure[@]}" &&
  cmake --build "$build" --target vantle; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  fail "the build failed"
fi
vantle_program="$build/vantle"

# A private X server: Xvfb picks a free display and writes its number once it takes
# connections. Nothing of the desktop the script runs in reaches the program.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
export SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY XAUTHORITY

# The levels the pictures show, under the names the manual gives them, so that the warnings
# and the status line name them as a run from the repository does.
mkdir -p "$work/levels" "$work/examples" "$work/misspelt"
cp -r "$repo/levels/room" "$work/levels/room"
cp -r "$repo/examples/beyond" "$work/examples/beyond"
# The sample room with a misspelt command, which stops the run when the script first turns.
cp -r "$repo/levels/room" "$work/misspelt/room"
sed -i 's/setDirection/turnAround/' "$work/misspelt/room/plonket.xml"

# open_level LEVEL OPTION...: starts the program on the level (a directory under the work
# directory), tracing every pass, and gives its window the keyboard.
open_level() {
  level="$work/$1"
  rm -f "$work/trace.csv"
  (cd "$work" && exec "$vantle_program" --dir "$1" --trace "$work/trace.csv" "${@:2}") \
    >"$work/vantle.out" 2>"$work/vantle.err" &
  vantle=$!
  started+=("$vantle")
  window="$(timeout 20 xdotool search --sync --all --pid "$vantle" --name '^Vantle' | head -n 1)" ||
    fail "the window of $1 did not open"
  xdotool windowfocus --sync "$window"
}

# keys KEY...: types the keys, as xdotool names them, into the window.
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --delay 30 "$@"
}

# at X Y: moves the pointer over the window's pixel X, Y (counted from its inside's top left).
at() {
  xdotool mousemove --window "$window" "$1" "$2"
}

# at_cell C R: moves the pointer to the middle of column C, row R of the playfield.
at_cell() {
  at $((4 + 32 * ($1 - 1) + 16)) $((4 + 32 * ($2 - 1) + 16))
}

# held_at PASS: waits until the run has been through PASS passes and stands there, held.
held_at() {
  local rows last=-1 still=0 deadline=$((SECONDS + 30))
  while [ "$still" -lt 3 ]; do
    kill -0 "$vantle" 2>/dev/null || fail "vantle ended before pass $1"
    [ "$SECONDS" -le "$deadline" ] || fail "the run did not hold at pass $1 (it traced $last)"
    sleep 0.1
    rows=$(($(wc -l <"$work/trace.csv") - 1))
    if [ "$rows" = "$1" ] && [ "$rows" = "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$rows
  done
}

# picture NAME: F12, and the picture it saved in the level's directory becomes docs/NAME.
picture() {
  local saved
  # The pointer goes off the window, and the forecast and the ghosts, worked out in slices
  # after a key, get the time to be drawn whole.
  xdotool mousemove 1000 740
  sleep 1
  local before
  before=$(find "$level" -maxdepth 1 -name 'vantle-*.png' | wc -l)
  keys F12
  for _ in $(seq 100); do
    [ "$(find "$level" -maxdepth 1 -name 'vantle-*.png' | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  saved="$(find "$level" -maxdepth 1 -name 'vantle-*.png' | sort | tail -n 1)"
  [ "$(find "$level" -maxdepth 1 -name 'vantle-*.png' | wc -l)" -gt "$before" ] ||
    fail "F12 saved no picture for $1"
  cp "$saved" "$repo/docs/$1"
  echo "docs/$1" >&2
}

# close: ends the program (SIGTERM ends it at once, with no question about unsaved edits: the
# level is a copy, thrown away).
close() {
  kill "$vantle" 2>/dev/null || true
  wait "$vantle" 2>/dev/null || true
}

# The overlay at pass 234 of levels/room, paused. The breakpoint that holds the run on its way
# is taken away again (F9 on its cell), so that the picture shows no frame of it.
open_level levels/room --break enter:7,7
held_at 232
at_cell 7 7
keys F9 Right Right
held_at 234
keys g
picture overlay.png
close

# Ghosts and the overlay at pass 232 of levels/room, held by the breakpoint on column 7, row 7.
open_level levels/room --break enter:7,7
held_at 232
keys o g
picture ghosts.png
close

# The forecast over the room with the misspelt command, at pass 76: the fall ahead and the stop.
open_level misspelt/room --break enter:5,5
held_at 66
at_cell 5 5
keys F9 Right Right Right Right Right Right Right Right Right Right
held_at 76
keys g
picture forecast.png
close

# The panel of examples/beyond at pass 343 with the overlay on. The breakpoint on column 16,
# row 2, out of sight, holds the run at pass 264 (walking right), with F5 at 298 (walking back)
# and at 332 (a round later); then eleven passes on. A click on the start-cell warning selects
# the start column. Then the panel scrolled to its end: the decision log and the legend.
open_level examples/beyond --panel --break enter:16,2
held_at 264
keys F5
held_at 298
keys F5
held_at 332
keys Right Right Right Right Right Right Right Right Right Right Right
held_at 343
at 420 30
xdotool click 1
keys g
picture panel.png
at 480 200
for _ in $(seq 30); do xdotool click 5; done
picture panel-below.png
close

# Editing: a ledge of block 3 painted on row 7, columns 7 to 9, while the run was held at
# pass 99 (its breakpoint taken away again), then four passes on.
open_level levels/room --edit --break enter:6,5
held_at 99
at_cell 6 5
keys F9 3
at_cell 7 7
xdotool mousedown 1
at_cell 8 7
at_cell 9 7
xdotool mouseup 1
sleep 1
held_at 99
keys Right Right Right Right
held_at 103
picture editing.png
close
