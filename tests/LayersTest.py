#!/usr/bin/env python3
"""Holds the program's folders to their stack: each folder includes only from itself and the
folders below it, and only platform/ includes the libraries of the window, the files and the
pictures. Run with the source tree as its argument; prints every include out of place."""

import re
import sys
from pathlib import Path

# The folders from the bottom up; a folder may include any folder before it in this list.
STACK = [
    "base",
    "platform",
    "enemy",
    "playfield",
    "app/run",
    "app/record",
    "app/forecast",
    "app/window",
    "app/edit",
    "app/check",
    "app/lsp",
    "app/cli",
]

# No way up the stack: the enemy's folder holds the map it walks on and the playfield's geometry.
ALLOWED_UP: dict[str, set[str]] = {}

# Libraries that only platform/ may include.
PLATFORM_ONLY = re.compile(r"#include\s*<(SDL[^>]*|libxml/[^>]*|png\.h|gif_lib\.h|sys/inotify\.h)>")
QUOTED = re.compile(r'#include\s*"([^"]+)"')


def folder_of(path: str) -> str | None:
    """The folder of the stack that a path lies in, the deepest that matches."""
    best = None
    for folder in STACK:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def problems(root: Path) -> list[str]:
    found = []
    for folder in STACK:
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            relative = source.relative_to(root).as_posix()
            here = STACK.index(folder)
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                if PLATFORM_ONLY.search(line) and folder != "platform":
                    found.append(f"{relative}:{number}: only platform/ includes {line.strip()}")
                match = QUOTED.search(line)
                if not match:
                    continue
                included = match.group(1)
                there = folder_of(included)
                if there is None:
                    continue
                if STACK.index(there) > here and included not in ALLOWED_UP.get(folder, set()):
                    found.append(f"{relative}:{number}: {folder}/ includes {included}, "
                                 f"which is above it")
    return found


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: LayersTest.py SOURCE_DIR", file=sys.stderr)
        return 2
    found = problems(Path(sys.argv[1]))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
