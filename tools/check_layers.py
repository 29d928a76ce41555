#!/usr/bin/env python3
"""Holds the includes under src/ and the rooms' CMake files against the table of rooms in docs/architecture.md, and refuses
modal loops and the desktop's animator."""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'\s*#\s*include\s*["<]([^">]+)[">]')
MODAL_LOOP = re.compile(
    r"\b(runModalLoop|runDispatchLoopUntil|showModalDialog|Window::showMessageBox|browseFor(?:FileTo|MultipleFiles|Directory)\w*)\s*\(")
SHARED_ANIMATOR = re.compile(r"\bgetAnimator\s*\(")


ROOM_CALL = re.compile(r"vexa_add_room\(\s*(\S+)([^)]*)\)")
ROOM_KEYWORDS = {"OPTIMISED", "FOLDERS", "USES", "LINKS", "TEST_USES", "TEST_LINKS", "BENCH_LINKS"}


def read_table(page):
    """The rows of the table of rooms: the folders of each, and the rooms that it names as used."""
    table = page.split("## Rooms")[1].split("\n## ")[0]

    for row in table.splitlines():
        cells = row.split("|")
        if len(cells) == 5:
            yield re.findall(r"`([^`]+)`", cells[1]), re.findall(r"`([^`]+)`", cells[3])


def read_rooms(page):
    """Maps each folder to the folders that it may include. Folders that share a row are one room."""
    uses = {}

    for folders, used in read_table(page):
        for folder in folders:
            uses[folder] = set(folders + used)

    for allowed in uses.values():
        while more := set().union(*(uses[folder] for folder in allowed)) - allowed:
            allowed |= more

    return uses


def read_declared_uses(root):
    """Maps each room that a CMakeLists.txt under src/ declares to the rooms that its USES names."""
    declared = {}

    for lists in sorted((root / "src").rglob("CMakeLists.txt")):
        for call in ROOM_CALL.finditer(lists.read_text(encoding="utf-8")):
            words, section, used = call[2].split(), None, set()

            for word in words:
                if word in ROOM_KEYWORDS:
                    section = word
                elif section == "USES":
                    used.add(word)

            declared[call[1]] = used

    return declared


def find_faults(root):
    page = (root / "docs/architecture.md").read_text(encoding="utf-8")
    rooms = read_rooms(page)
    table = {folders[0]: set(used) for folders, used in read_table(page) if folders}

    for room, used in read_declared_uses(root).items():
        if room not in table:
            yield f"src/{room}/CMakeLists.txt: the room is not in docs/architecture.md"
        elif used != table[room]:
            yield f"src/{room}/CMakeLists.txt: uses {', '.join(sorted(used)) or 'nothing'}, but docs/architecture.md says " + (
                ", ".join(sorted(table[room])) or "nothing")

    def room_of(path):
        return max((room for room in rooms if path.startswith(room + "/")), key=len, default=None)

    for file in sorted((root / "src").rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue

        path = file.relative_to(root / "src").as_posix()
        room = room_of(path)

        if room is None:
            yield f"src/{path}: lies in no room of docs/architecture.md"
            continue

        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            if include := INCLUDE.match(line):
                used = room_of(include[1])
                if ".." in include[1]:
                    yield f"src/{path}:{number}: includes are rooted at src/"
                elif used is not None and used not in rooms[room]:
                    yield f"src/{path}:{number}: {room} may not use {used}"
            elif call := MODAL_LOOP.search(line):
                yield f"src/{path}:{number}: {call[1]} runs a modal loop inside the host; use a prompt"
            elif SHARED_ANIMATOR.search(line):
                yield (f"src/{path}:{number}: the desktop's animator outlives the window, until the library's last instance "
                       "goes on a thread of the host's; animate with one that the window owns")


if __name__ == "__main__":
    sys.exit("\n".join(find_faults(Path(sys.argv[1]))) or None)
