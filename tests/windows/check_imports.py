#!/usr/bin/env python3
"""Fails when a Windows program we ship needs a DLL that a clean Windows lacks.

    tests/windows/check_imports.py <file, folder, .zip or setup .exe>...

Every .exe and .dll given, found in a folder, or held in a zip or an NSIS
setup program (unpacked with 7zz), is read with mingw's objdump; each DLL it
imports must be one of ALLOWED. Wine supplies its own copy of many DLLs that
Windows does not have (zlib1.dll, the compiler's runtime), so a program that
starts under Wine may still not start on Windows: this check is what says so.
"""
import pathlib
import subprocess
import sys
import tempfile

# The system DLLs of every Windows 10 and later, as the programs and the setup
# use them; anything else must be linked into the program.
ALLOWED = {
    "kernel32.dll",  # files, processes, memory: the base of every program
    "user32.dll",  # windows, messages, menus
    "gdi32.dll",  # drawing and fonts
    "comctl32.dll",  # common controls (the list, the status bar, tooltips)
    "comdlg32.dll",  # the Open dialog
    "shell32.dll",  # dropped files, known folders, shortcuts (the setup)
    "advapi32.dll",  # the registry, the user's name
    "version.dll",  # version resources (the setup)
    "msvcrt.dll",  # the C runtime mingw-w64 links against
    "ole32.dll",  # COM, for the setup's shortcuts
    "oleaut32.dll",  # COM's strings and variants (the setup)
    "shlwapi.dll",  # path helpers (the setup)
    "uxtheme.dll",  # visual styles of the setup's pages
}


def imports(exe):
    out = subprocess.run(
        ["x86_64-w64-mingw32-objdump", "-p", str(exe)], check=True, capture_output=True, text=True
    ).stdout
    return [line.split(":", 1)[1].strip() for line in out.splitlines() if line.strip().startswith("DLL Name:")]


def programs(item, scratch):
    item = pathlib.Path(item)
    if item.is_dir():
        return sorted(p for p in item.rglob("*") if p.suffix.lower() in (".exe", ".dll") and p.is_file())
    if item.suffix.lower() == ".zip" or item.name.lower().endswith("-setup.exe"):
        unpacked = pathlib.Path(tempfile.mkdtemp(dir=scratch))
        subprocess.run(["7zz", "x", "-y", f"-o{unpacked}", "--", str(item)], check=True, capture_output=True)
        found = programs(unpacked, scratch)
        return ([item] if item.suffix.lower() == ".exe" else []) + found
    return [item]


def main(args):
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bad = []
    checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        for item in args:
            if not pathlib.Path(item).exists():
                print(f"check_imports: {item} is missing", file=sys.stderr)
                return 1
            for exe in programs(item, scratch):
                checked += 1
                for dll in imports(exe):
                    if dll.lower() not in ALLOWED:
                        bad.append(f"{item}: {exe.name} imports {dll}")
    if checked == 0:
        print(f"check_imports: no program in {' '.join(args)}", file=sys.stderr)
        return 1
    for line in bad:
        print(f"check_imports: {line}, which is not among the DLLs every Windows has", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
