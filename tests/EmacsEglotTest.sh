#!/usr/bin/env bash
# Runs Emacs's own language client, eglot, in batch against vantle --lsp on a copy of the
# sample level room (EmacsEglotTest.el). Skipped, with a word, where Emacs or eglot is not
# installed (Debian 12: the packages emacs-nox and elpa-eglot; eglot is part of Emacs 29).
#   EmacsEglotTest.sh VANTLE SOURCE_DIR
set -euo pipefail
vantle=$1
source=$2
if ! command -v emacs >/dev/null ||
  ! emacs --batch --eval "(progn (package-initialize) (require 'eglot))" >/dev/null 2>&1; then
  echo "EmacsEglot: skipped: emacs with eglot is not installed (Debian: emacs-nox elpa-eglot)"
  exit 77
fi
level=$(mktemp -d "${TMPDIR:-/tmp}/vantle-eglot.XXXXXX")
trap 'rm -rf "$level"' EXIT
cp "$source/levels/room/plonket.xml" "$source/levels/room/map.txt" "$level/"
first=$("$vantle" --dir "$level" --until turn | grep -o '^pass [0-9]*' | grep -o '[0-9]*')
# Emacs keeps what it writes (eglot's events, auto-saves) out of the user's home.
HOME=$level VANTLE=$vantle LEVEL=$level FIRST_MATCH=$first \
  timeout 180 emacs --batch -l "$(dirname "$0")/EmacsEglotTest.el"
