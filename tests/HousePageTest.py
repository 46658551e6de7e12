#!/usr/bin/env python3
"""Holds docs/house.md to the code: its table of rooms lists the folders of the include stack in
the stack's order, every file it names is in the tree, and every name of the code it writes in
backticks is a name the code uses (outside comments), a member A::B one that A's header has.
Its links lead somewhere, and the README and the design page link to it. Run with the source
tree as its argument; prints every name that the page has and the code has not."""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the test is left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from LayersTest import STACK  # noqa: E402

PAGE = Path("docs/house.md")
# Where a newcomer finds the page, and the link to it there.
LINKED_FROM = {Path("README.md"): "docs/house.md", Path("docs/design.md"): "house.md"}
CODE_FOLDERS = ["base", "platform", "enemy", "playfield", "app"]

TICKED = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)#\s]+)[^)]*\)")
ROOM_ROW = re.compile(r"^\| `([a-z/]+)/` \|")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
A_FILE = re.compile(r"(/|\.(h|cpp|py|sh|txt|xml|md)$)")
A_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)?$")


def code_of(path: Path) -> str:
    return COMMENT.sub(" ", path.read_text(encoding="utf-8"))


def sources(root: Path) -> list[Path]:
    return [p for folder in CODE_FOLDERS for p in sorted((root / folder).rglob("*"))
            if p.suffix in (".h", ".cpp")]


def in_tree(root: Path, name: str) -> bool:
    """A path from the root, or a bare file name found anywhere in the sources (not in a build
    directory, whose files come and go)."""
    if (root / name.rstrip("/")).exists():
        return True
    return "/" not in name and any(
        not any(part.startswith(("build", ".")) for part in found.relative_to(root).parts)
        for found in root.rglob(name))


def problems(root: Path) -> list[str]:
    page = (root / PAGE).read_text(encoding="utf-8")
    found = []

    rooms = [m.group(1) for line in page.splitlines() if (m := ROOM_ROW.match(line))]
    if list(reversed(rooms)) != STACK:
        found.append(f"{PAGE}: the rooms, from the bottom up, are {list(reversed(rooms))}, "
                     f"not the include stack {STACK}")

    for target in LINK.findall(page):
        if not (root / PAGE.parent / target).exists():
            found.append(f"{PAGE}: its link to {target} leads nowhere")
    for doc, link in LINKED_FROM.items():
        if f"]({link})" not in (root / doc).read_text(encoding="utf-8"):
            found.append(f"{doc} does not link to {PAGE} as ({link})")

    codes = {path: code_of(path) for path in sources(root)}
    words = set(WORD.findall(" ".join(codes.values())))
    for ticked in sorted(set(TICKED.findall(page))):
        if A_FILE.search(ticked):
            if not in_tree(root, ticked):
                found.append(f"{PAGE}: `{ticked}` is no file or folder of the tree")
        elif A_NAME.match(ticked):
            holder, _, member = ticked.partition("::")
            if holder not in words:
                found.append(f"{PAGE}: `{holder}` is no name of the code")
            elif member:
                declares = re.compile(rf"\b(class|struct)\s+{holder}\b")
                headers = [code for path, code in codes.items()
                           if path.suffix == ".h" and declares.search(code)]
                if not any(re.search(rf"\b{member}\b", code) for code in headers):
                    found.append(f"{PAGE}: `{ticked}`: no header that declares {holder} "
                                 f"has {member}")
    return found


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: HousePageTest.py SOURCE_DIR", file=sys.stderr)
        return 2
    found = problems(Path(sys.argv[1]))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
