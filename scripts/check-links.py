#!/usr/bin/env python3
"""Fails when a link in the project's Markdown files names a file that is not
there, or a heading that its page does not have (GitHub's anchors: lower case,
punctuation dropped, blanks as hyphens)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
pages = sorted(list(root.glob("*.md")) + list((root / "docs").glob("*.md")))
link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
fence = re.compile(r"^(```|~~~)")


def anchors(page):
    found, seen, inside = set(), {}, False
    for line in page.read_text(encoding="utf-8").splitlines():
        if fence.match(line):
            inside = not inside
        m = None if inside else re.match(r"^#{1,6} (.*)$", line)
        if m:
            slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            found.add(slug if n == 0 else f"{slug}-{n}")
    return found


faults = []
for page in pages:
    inside = False
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if fence.match(line):
            inside = not inside
        if inside:
            continue
        for target in link.findall(re.sub(r"`[^`]*`", "", line)):
            if re.match(r"^[a-z]+:", target):
                continue
            name, _, anchor = target.partition("#")
            where = (page.parent / name).resolve() if name else page
            if not where.exists():
                faults.append(f"{page.relative_to(root)}:{number}: no file {name}")
            elif anchor and where.suffix == ".md" and anchor not in anchors(where):
                faults.append(f"{page.relative_to(root)}:{number}: no heading #{anchor} in {where.relative_to(root)}")
for fault in faults:
    print("check-links:", fault)
sys.exit(1 if faults else 0)
