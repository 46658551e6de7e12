#!/usr/bin/env bash
# Builds Vantle and runs it, by default on the sample level levels/room. Extra arguments go to
# the program and mean what they mean to it: paths in them count from the directory the command
# was started in. Standard output carries only the program's own output; the install step and
# the build speak on standard error, and the build only when it is the first, when it fails, or
# when it keeps a copy of the sample that was changed beside the program.
# VANTLE_BUILD_DIR chooses the build directory (default: build in the repository).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTLE_BUILD_DIR:-$repo/build}"

bash "$repo/scripts/install-deps.sh" >&2

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [ ! -x "$build/vantle" ]; then
  echo "Building vantle in $build (the first build takes a minute or two)" >&2
fi
# The build's log is shown only when something in it failed.
mkdir -p "$build"
log="$build/run-build.log"
# A fresh build directory needs no tests; one configured before keeps its own settings.
configure=()
[ -f "$build/CMakeCache.txt" ] || configure=(-DVANTLE_TESTS=OFF)
if ! { cmake -S "$repo" -B "$build" "${configure[@]}" &&
  cmake --build "$build" --target vantle; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed; its log is in $log" >&2
  exit 1
fi
# What the build says to the designer (a copy of the sample beside the program that it kept).
grep '^vantle: ' "$log" >&2 || true

# Without a directory of its own the program would read the copy beside it; the command opens
# the sample itself, so that an edit of levels/room is what the next run shows. Help, version,
# a new level, the check of every level and the language server choose their own directories.
for argument in "$@"; do
  case "$argument" in
    --dir | --dir=* | --new | --new=* | --test | --lsp | --help | -h | --version)
      exec "$build/vantle" "$@" ;;
  esac
done
exec "$build/vantle" --dir "$repo/levels/room" "$@"
