#!/usr/bin/env python3
"""What a user would otherwise script: neutralise every active entry of the
required-modules list with Python's zipfile, rewriting every member of the
archive at zlib level 6, after a dated backup beside it.

Usage: zip_peer.py ARCHIVE...   (exit 0: all handled, 1: some failed)
"""
import os
import shutil
import sys
import time
import zipfile


def neutralise(text):
    """Gives the text with its active entries commented out, and their count."""
    lines = text.split(b"\n")
    changed = 0
    inside = False
    for i, line in enumerate(lines):
        stripped = line.lstrip()
        if not inside:
            if stripped.startswith((b'["requiredModules"]', b"['requiredModules']")):
                if stripped.rstrip().endswith(b"{}") or stripped.rstrip().endswith(b"{},"):
                    break
                inside = True
            continue
        if stripped.startswith(b"{"):
            continue
        if stripped.startswith(b"}"):
            break
        if stripped.startswith((b'["', b"['")):
            at = len(line) - len(stripped)
            lines[i] = line[:at] + b"--" + line[at + 2:]
            changed += 1
    return b"\n".join(lines), changed


def process(path):
    with zipfile.ZipFile(path) as archive:
        try:
            text = archive.read("mission")
        except KeyError:
            return "no mission member"
        new_text, changed = neutralise(text)
        if not changed:
            return None
        temp = os.path.join(os.path.dirname(path) or ".", "." + os.path.basename(path) + ".new")
        with zipfile.ZipFile(temp, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as out:
            for info in archive.infolist():
                data = new_text if info.filename == "mission" else archive.read(info)
                member = zipfile.ZipInfo(info.filename, info.date_time)
                member.compress_type = zipfile.ZIP_DEFLATED
                member.external_attr = info.external_attr
                out.writestr(member, data, compresslevel=6)
    stamp = time.strftime(".%Y%m%d_%H%M%S", time.localtime(os.stat(path).st_mtime))
    shutil.copy2(path, os.path.splitext(path)[0] + stamp)
    os.replace(temp, path)
    return None


def main(paths):
    status = 0
    for path in paths:
        try:
            error = process(path)
        except (OSError, zipfile.BadZipFile) as e:
            error = str(e)
        if error:
            print(f"{path}: {error}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
