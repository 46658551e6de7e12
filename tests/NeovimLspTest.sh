#!/usr/bin/env bash
# Runs Neovim's own language client, headless, against vantle --lsp on a copy of the sample
# level room (NeovimLspTest.lua). Skipped, with a word, where nvim is not installed.
#   NeovimLspTest.sh VANTLE SOURCE_DIR
set -euo pipefail
vantle=$1
source=$2
if ! command -v nvim >/dev/null; then
  echo "NeovimLsp: skipped: nvim is not installed (Debian package neovim)"
  exit 77
fi
level=$(mktemp -d "${TMPDIR:-/tmp}/vantle-nvim.XXXXXX")
trap 'rm -rf "$level"' EXIT
cp "$source/levels/room/plonket.xml" "$source/levels/room/map.txt" "$level/"
# The pass of the if's first match, as the program's own decision log gives it.
first=$("$vantle" --dir "$level" --until turn | grep -o '^pass [0-9]*' | grep -o '[0-9]*')
# Neovim keeps its state and swap files out of the user's home.
export XDG_STATE_HOME=$level/state XDG_DATA_HOME=$level/data XDG_CACHE_HOME=$level/cache
VANTLE=$vantle LEVEL=$level FIRST_MATCH=$first \
  timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $(dirname "$0")/NeovimLspTest.lua"
