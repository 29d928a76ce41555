#!/usr/bin/env python3
"""Holds the includes under src/ against the table of rooms in docs/architecture.md, and refuses modal loops."""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'\s*#\s*include\s*["<]([^">]+)[">]')
MODAL_LOOP = re.compile(
    r"\b(runModalLoop|runDispatchLoopUntil|showModalDialog|Window::showMessageBox|browseFor(?:FileTo|MultipleFiles|Directory)\w*)\s*\(")


def read_rooms(page):
    """Maps each folder to the folders that it may include. Folders that share a row are one room."""
    uses = {}
    table = page.split("## Rooms")[1].split("\n## ")[0]

    for row in table.splitlines():
        cells = row.split("|")
        if len(cells) == 5:
            folders = re.findall(r"`([^`]+)`", cells[1])
            for folder in folders:
                uses[folder] = set(folders + re.findall(r"`([^`]+)`", cells[3]))

    for allowed in uses.values():
        while more := set().union(*(uses[folder] for folder in allowed)) - allowed:
            allowed |= more

    return uses


def find_faults(root):
    rooms = read_rooms((root / "docs/architecture.md").read_text(encoding="utf-8"))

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


if __name__ == "__main__":
    sys.exit("\n".join(find_faults(Path(sys.argv[1]))) or None)
