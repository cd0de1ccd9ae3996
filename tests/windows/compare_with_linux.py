"""The Windows command-line tool, run under Wine with the real Windows 7-Zip,
must do to a mission archive exactly what the Linux build does with the
Linux 7-Zip: the same `mission` bytes, the same other members, the same
backup (name and bytes), the same exit status and the same log once the
folder paths, the program's file name, the user line and the system's own
words in a cause line are set aside.

Each archive is run four times on copies of its own: Linux and Windows each
once with --7z and once through the registry (the Linux registry file of the
set-up; the Wine prefix's HKLM\\SOFTWARE\\7-Zip written by `wine reg add`).
Besides the real missions: names with non-ASCII letters, blanks, & and ( ),
an encrypted archive (must fail at once, never wait for a password) and a
read-only archive (backed up, not replaced).

Usage: compare_with_linux.py <linux build> <windows build>
The Wine prefix is taken from WINEPREFIX (set by scripts/test-windows.sh).
"""
import concurrent.futures
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
FIXTURES = Path(os.environ.get("ZRML_FIXTURES", SOURCE.parent / "shared" / "fixtures" / "missions"))
SEVEN_ZIP_LINUX = shutil.which("7zz") or "/usr/bin/7zz"
# A run that waits for a password would hang: nothing may take this long.
TIME_LIMIT = 120


def winpath(path):
    """A Linux path as Wine's drive Z: shows it."""
    return "Z:" + str(path).replace("/", "\\")


class Tool:
    def __init__(self, name, command, seven_zip, folder_text):
        self.name = name
        self.command = command          # the tool's command, arguments follow
        self.seven_zip = seven_zip      # what --7z names
        self.folder_text = folder_text  # how the tool writes a folder of ours

    def run(self, args):
        # Under Wine a start now and then fails for no reason of its own: exit
        # status 1 and not one byte of output, where the tool always says why
        # it failed. Such a start changed nothing and is tried again.
        for attempt in range(3):
            start = time.monotonic()
            done = subprocess.run(self.command + args, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=TIME_LIMIT)
            seconds = time.monotonic() - start
            if done.returncode == 0 or done.stdout or done.stderr:
                break
            print(f"compare-with-linux: {self.name} started with no output (exit status {done.returncode}); "
                  "tried again", file=sys.stderr)
        out = done.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace")
        err = done.stderr.replace(b"\r\n", b"\n").decode("utf-8", "replace")
        return done.returncode, out, err, seconds


def normalised_log(text, tool, folder):
    lines = []
    prefix = tool.folder_text(folder)
    for line in text.replace(prefix, "<folder>/").splitlines():
        if line.startswith("Program: "):
            line = "Program: <program>" + line[line.index(" - "):] if " - " in line else "Program: <program>"
        elif line.startswith("User:    "):
            line = "User:    <user>"
        elif line.startswith("Found 7-Zip exe: "):
            line = "Found 7-Zip exe: <7-Zip>"
        elif line.startswith(" - ? ") and " while " in line:
            # A step's cause names the system's own message, in each system's words.
            line = " - ? <system message>" + line[line.index(" while "):]
        lines.append(line)
    return lines


def members(archive, into):
    """Extracts every member with the Linux 7-Zip; the folder, or None."""
    into.mkdir(parents=True)
    done = subprocess.run([SEVEN_ZIP_LINUX, "x", "-y", "-o" + str(into), "--", str(archive)],
                          stdin=subprocess.DEVNULL, capture_output=True)
    return into if done.returncode == 0 else None


def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.diff_files or cmp.funny_files:
        return False
    for sub in cmp.common_dirs:
        if not same_tree(Path(a) / sub, Path(b) / sub):
            return False
    # dircmp compares by size and time first; compare the bytes.
    return all(filecmp.cmp(Path(a) / f, Path(b) / f, shallow=False) for f in cmp.common_files)


def outcome(tool, folder, archive, via_registry):
    args = ["remove", "--all"] + ([] if via_registry else ["--7z", tool.seven_zip]) + ["--"]
    target = winpath(archive) if tool.name.startswith("windows") else str(archive)
    status, out, err, seconds = tool.run(args + [target])
    backups = sorted(p.name for p in folder.iterdir() if p.is_file() and p.name != archive.name)
    return {"status": status, "log": normalised_log(out, tool, folder), "err": err, "seconds": seconds,
            "backups": backups, "folder": folder, "archive": archive}


def compare(name, original, work, tools, read_only=False, expect_status=None):
    failures = []
    for via_registry in (False, True):
        how = "registry" if via_registry else "--7z"
        results = {}
        for tool in tools:
            folder = work / f"{tool.name}-{how}"
            folder.mkdir(parents=True)
            copy = folder / name
            shutil.copy2(original, copy)  # its time too: the backup is named after it
            copy.chmod(0o444 if read_only else 0o644)
            results[tool.name] = outcome(tool, folder, copy, via_registry)
        lin, win = results["linux"], results["windows"]
        what = f"{name} ({how})"
        if lin["status"] != win["status"]:
            failures.append(f"{what}: exit status {lin['status']} on Linux, {win['status']} on Windows\n"
                            f"  Linux: {lin['err'].strip()}\n  Windows: {win['err'].strip()}")
        if expect_status is not None and win["status"] != expect_status:
            failures.append(f"{what}: Windows exit status {win['status']}, expected {expect_status}")
        if lin["log"] != win["log"]:
            diff = [f"  L: {a}\n  W: {b}" for a, b in zip(lin["log"], win["log"]) if a != b]
            if len(lin["log"]) != len(win["log"]):
                diff.append(f"  {len(lin['log'])} lines on Linux, {len(win['log'])} on Windows")
            failures.append(f"{what}: the logs differ\n" + "\n".join(diff[:8]))
        if lin["backups"] != win["backups"]:
            failures.append(f"{what}: backups {lin['backups']} on Linux, {win['backups']} on Windows")
        else:
            for backup in lin["backups"]:
                if not filecmp.cmp(lin["folder"] / backup, win["folder"] / backup, shallow=False):
                    failures.append(f"{what}: backup {backup} differs")
        lin_members = members(lin["archive"], work / f"members-linux-{how}")
        win_members = members(win["archive"], work / f"members-windows-{how}")
        if (lin_members is None) != (win_members is None):
            failures.append(f"{what}: the archive opens on one side only")
        elif lin_members and not same_tree(lin_members, win_members):
            failures.append(f"{what}: the archives' members differ (mission or another)")
        if win["seconds"] > 60:
            failures.append(f"{what}: the Windows run took {win['seconds']:.0f} s")
    return failures


def main():
    linux_build, windows_build = (Path(a).resolve() for a in sys.argv[1:3])
    wine_run = [str(SOURCE / "scripts" / "wine-run.sh"), os.environ["WINEPREFIX"]]
    linux_cli = linux_build / "cli" / "zorvelt-rml-cli"
    windows_cli = windows_build / "cli" / "zorvelt-rml-cli.exe"
    tools = [
        Tool("linux", [str(linux_cli)], SEVEN_ZIP_LINUX, lambda folder: f"{folder}/"),
        Tool("windows", wine_run + [str(windows_cli)], winpath(windows_build / "7-Zip" / "7z.exe"),
             lambda folder: winpath(folder) + "\\"),
    ]
    fixtures = sorted(FIXTURES.glob("*.miz")) if FIXTURES.is_dir() else []
    if not fixtures:
        print("compare-with-linux: the real missions are absent; nothing compared")
        return 0

    failures = []
    with tempfile.TemporaryDirectory(prefix="zrml-compare-") as tmp:
        tmp = Path(tmp)
        # Most of a Windows run is Wine starting processes: a few at a time.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = [pool.submit(compare, f.name, f, tmp / f"f{i}", tools) for i, f in enumerate(fixtures)]
            for run in runs:
                failures += run.result()
        changed = sum(1 for p in tmp.glob("f*/windows-*/*") if p.suffix != ".miz" and p.is_file())
        if changed == 0:
            failures.append("no real mission was changed on Windows: the comparison saw nothing")

        # Awkward names, on a small real mission with entries to remove.
        sample = next(f for f in fixtures if "Persian_Gulf" in f.name)
        for folder, name in [("n0", "\u00dcbung_Tag.miz"), ("n1", "\u041c\u0438\u0441\u0441\u0438\u044f.miz"),
                             ("n2", "my mission & more (copy).miz"),
                             ("DCS Missionen \u00dcbung", "\u041c\u0438\u0441\u0441\u0438\u044f \u2013 \u00dcbung \U0001F680.miz")]:
            failures += compare(name, sample, tmp / folder, tools, expect_status=0)

        # A read-only archive is backed up but never replaced.
        failures += compare("read-only.miz", sample, tmp / "ro", tools, read_only=True, expect_status=1)

        # An encrypted archive fails at once: 7-Zip reads the end of NUL, not a password.
        src = tmp / "encrypted-src"
        members(sample, src)
        encrypted = tmp / "encrypted.miz"
        subprocess.run([SEVEN_ZIP_LINUX, "a", "-tzip", "-psecret", "-r", "--", str(encrypted), str(src / "*")],
                       stdin=subprocess.DEVNULL, capture_output=True, check=True)
        failures += compare("encrypted.miz", encrypted, tmp / "enc", tools, expect_status=1)

    count = len(fixtures) + 6
    if failures:
        print(f"compare-with-linux: {len(failures)} difference(s) in {count} archives:")
        for f in failures:
            print(" - " + f)
        return 1
    print(f"compare-with-linux: {count} archives, Windows (--7z and registry) as Linux")
    return 0


if __name__ == "__main__":
    sys.exit(main())
