#!/usr/bin/env python3
"""Fails when a source includes a folder that docs/ARCHITECTURE.md does not allow.

The table "What each folder uses" names, for each source folder, the folders
its files may include; a folder may always include itself. A file belongs to
the longest folder of the table that holds it, and so does an included path.
Files outside the table's folders (tests, fuzz targets, benchmarks) are free.
desktop/ is free of any toolkit as well: no Qt header, no Windows header.

    scripts/check-includes.py [source root]   (default: the project's)
"""
import os
import re
import sys

ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|(.*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
TOOLKIT_FREE = {"desktop"}
TOOLKIT_HEADER = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|windows\.h|windowsx\.h|commctrl\.h|shellapi\.h|commdlg\.h)$", re.I)


def table(architecture):
    """The uses table: folder -> set of folders it may include."""
    uses = {}
    inside = False
    for line in open(architecture, encoding="utf-8"):
        if line.startswith("| folder | uses |"):
            inside = True
            continue
        if inside:
            if not line.startswith("|"):
                break
            m = ROW.match(line.strip())
            if m:
                uses[m.group(1).rstrip("/")] = {u.rstrip("/") for u in re.findall(r"`([^`]+)`", m.group(2))}
    return uses


def owner(path, folders):
    best = None
    for f in folders:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    uses = table(os.path.join(root, "docs", "ARCHITECTURE.md"))
    if not uses:
        print("check-includes: no uses table in docs/ARCHITECTURE.md")
        return 1
    faults = []
    for folder in sorted(uses):
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                mine = owner(path, uses)
                text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
                if mine in TOOLKIT_FREE:
                    for header in SYSTEM_INCLUDE.findall(text):
                        if TOOLKIT_HEADER.match(header):
                            faults.append(f"{path}: includes <{header}>, but {mine} is free of any toolkit")
                for included in INCLUDE.findall(text):
                    theirs = owner(included, uses)
                    if theirs and theirs != mine and theirs not in uses[mine]:
                        faults.append(f"{path}: includes \"{included}\", but {mine} may not use {theirs}")
    for fault in faults:
        print("check-includes: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
