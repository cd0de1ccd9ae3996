#!/usr/bin/env python3
"""Side-by-side benchmark of `zorvelt-rml-cli remove --all` (not a test).

Builds its cases in a temporary folder (the real missions of the fixtures
folder, and generated missions in the DCS editor's layout), then runs, paired
and in turn within every repetition, on fresh copies of each archive:

  tool        the tool at its default level (the window's 7-Zip command lines)
  tool -l1    the tool at --level 1, its fastest compressing level
  tool -l0    the tool at --level 0 (members stored, no compression)
  bare        the bare steps such a run performs: copy in, 7zz e of the
              mission member, 7zz l, 7zz a, the check of the copy (7zz l,
              7zz t of mission), backup copy synced, updated copy synced
              and renamed over the archive (default level)
  peer        bench/zip_peer.py: Python's zipfile, every member rewritten at
              zlib level 6

and three batches: all fixtures in one folder; those plus a folder of
generated missions; the fixtures with a folder each. Each with the tool at
--jobs 1 and at its default, next to the peer looped over the same archives
one process after another.

Prints medians, the medians of the paired ratios, and the tool's peak memory
next to the mission text's size.

Usage: bench/bench.py [--cli EXE] [--7z EXE] [--reps N] [--sizes 1,10,100,300]
                      [--fixtures DIR] [--batch-only | --single-only]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = os.path.join(HERE, "zip_peer.py")
MB = 1000 * 1000


# --- cases ------------------------------------------------------------------

def lcg(seed):
    state = seed
    while True:
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        yield state >> 33


def group_block(rnd, gid, indent):
    """One vehicle group as the editor writes it: route points and units."""
    p = " " * indent
    out = [f"{p}[{gid}] = \n{p}{{\n"]
    q = p + "    "
    out.append(f'{q}["visible"] = false,\n{q}["taskSelected"] = true,\n{q}["route"] = \n{q}{{\n')
    r = q + "    "
    out.append(f'{r}["points"] = \n{r}{{\n')
    x0 = next(rnd) % 600000 - 300000
    y0 = next(rnd) % 900000
    for pt in range(1, 2 + next(rnd) % 4):
        s = r + "    "
        t = s + "    "
        out.append(
            f"{s}[{pt}] = \n{s}{{\n"
            f'{t}["alt"] = {next(rnd) % 2000},\n'
            f'{t}["type"] = "Turning Point",\n'
            f'{t}["ETA"] = {next(rnd) % 4000}.{next(rnd) % 1000:03d},\n'
            f'{t}["alt_type"] = "BARO",\n'
            f'{t}["formation_template"] = "",\n'
            f'{t}["y"] = {y0 + next(rnd) % 20000}.{next(rnd) % 100000:05d}714,\n'
            f'{t}["x"] = {x0 + next(rnd) % 20000}.{next(rnd) % 100000:05d}286,\n'
            f'{t}["name"] = "",\n'
            f'{t}["ETA_locked"] = {"true" if pt == 1 else "false"},\n'
            f'{t}["speed"] = 5.5555555555556,\n'
            f'{t}["action"] = "Off Road",\n'
            f'{t}["task"] = \n{t}{{\n'
            f'{t}    ["id"] = "ComboTask",\n'
            f'{t}    ["params"] = \n{t}    {{\n'
            f'{t}        ["tasks"] = \n{t}        {{\n'
            f'{t}        }}, -- end of ["tasks"]\n'
            f'{t}    }}, -- end of ["params"]\n'
            f'{t}}}, -- end of ["task"]\n'
            f'{t}["speed_locked"] = true,\n'
            f"{s}}}, -- end of [{pt}]\n")
    out.append(f'{r}}}, -- end of ["points"]\n{q}}}, -- end of ["route"]\n')
    out.append(f'{q}["groupId"] = {gid},\n{q}["hidden"] = false,\n{q}["units"] = \n{q}{{\n')
    kinds = ("Ural-375", "T-72B", "BTR-80", "M-1 Abrams", "Leopard-2", "ZSU-23-4 Shilka",
             "SA-11 Buk LN 9A310M1", "Hummer", "KAMAZ Truck", "M 818")
    for unit in range(1, 2 + next(rnd) % 5):
        s = r + "    "
        out.append(
            f"{r}[{unit}] = \n{r}{{\n"
            f'{s}["skill"] = "{("Average", "Good", "High", "Excellent")[next(rnd) % 4]}",\n'
            f'{s}["coldAtStart"] = false,\n'
            f'{s}["type"] = "{kinds[next(rnd) % len(kinds)]}",\n'
            f'{s}["unitId"] = {gid * 10 + unit},\n'
            f'{s}["y"] = {y0 + next(rnd) % 2000}.{next(rnd) % 100000:05d}714,\n'
            f'{s}["x"] = {x0 + next(rnd) % 2000}.{next(rnd) % 100000:05d}286,\n'
            f'{s}["name"] = "Ground-{gid}-{unit}",\n'
            f'{s}["heading"] = {next(rnd) % 6}.{next(rnd) % 10**12:012d},\n'
            f'{s}["playerCanDrive"] = true,\n'
            f"{r}}}, -- end of [{unit}]\n")
    out.append(f'{q}}}, -- end of ["units"]\n')
    out.append(f'{q}["y"] = {y0}.{next(rnd) % 100000:05d}714,\n{q}["x"] = {x0}.{next(rnd) % 100000:05d}286,\n')
    out.append(f'{q}["name"] = "Ground group #{gid:03d}",\n{q}["start_time"] = 0,\n')
    out.append(f"{p}}}, -- end of [{gid}]\n")
    return "".join(out)


def write_generated(path, text_bytes, entries=4):
    """A .miz as the DCS editor writes it: the mission text in its layout with
    the list on line 3, and the small members beside it."""
    rnd = lcg(text_bytes)
    head = ['mission = \n{\n    ["requiredModules"] = \n    {\n']
    for i in range(entries):
        head.append(f'        ["Mod-{i}"] = "Mod-{i}",\n')
    head.append('    }, -- end of ["requiredModules"]\n    ["date"] = \n    {\n'
                '        ["Day"] = 1,\n        ["Year"] = 2024,\n        ["Month"] = 6,\n'
                '    }, -- end of ["date"]\n    ["coalition"] = \n    {\n'
                '        ["blue"] = \n        {\n            ["group"] = \n            {\n')
    tail = ('            }, -- end of ["group"]\n        }, -- end of ["blue"]\n'
            '    }, -- end of ["coalition"]\n    ["theatre"] = "Caucasus",\n} -- end of mission\n')
    parts = head
    size = sum(len(s) for s in parts) + len(tail)
    gid = 0
    while size < text_bytes:
        gid += 1
        block = group_block(rnd, gid, 16)
        parts.append(block)
        size += len(block)
    parts.append(tail)
    text = "".join(parts).encode()
    dictionary = "dictionary = \n{\n" + "".join(
        f'    ["DictKey_{i}"] = "",\n' for i in range(1, 40)) + "} -- end of dictionary\n"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("mission", text)
        z.writestr("options", "options = \n{\n    [\"difficulty\"] = \n    {\n    },\n} -- end of options\n" * 40)
        z.writestr("warehouses", "warehouses = \n{\n    [\"airports\"] = \n    {\n    },\n} -- end of warehouses\n" * 200)
        z.writestr("theatre", "Caucasus")
        z.writestr("l10n/DEFAULT/dictionary", dictionary)
        z.writestr("l10n/DEFAULT/mapResource", "mapResource = \n{\n} -- end of mapResource\n")
    return len(text)


def mission_size(path):
    try:
        with zipfile.ZipFile(path) as z:
            return z.getinfo("mission").file_size
    except (KeyError, zipfile.BadZipFile, OSError):
        return 0


def prepare_pretense(source, target, sz):
    """The largest fixture, with the editor's start line and one entry, so
    that a run really updates it."""
    work = tempfile.mkdtemp(dir=os.path.dirname(target))
    shutil.copyfile(source, os.path.join(work, "p.miz"))
    subprocess.run([sz, "e", "-y", "--", "p.miz", "mission"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mission = os.path.join(work, "mission")
    with open(mission, "rb") as f:
        lines = f.read().split(b"\n")
    for i, line in enumerate(lines):
        if line.startswith(b"    ['requiredModules']="):
            lines[i] = b'    ["requiredModules"] = '
            lines.insert(i + 2, b'        ["A-4E-C"] = "A-4E-C",')
            break
    with open(mission, "wb") as f:
        f.write(b"\n".join(lines))
    subprocess.run([sz, "a", "--", "p.miz", "mission"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.move(os.path.join(work, "p.miz"), target)
    shutil.rmtree(work)


# --- measuring ----------------------------------------------------------------

def peak_kib(pid, stop, result):
    """Polls the process's high-water mark of resident memory until it ends."""
    path = f"/proc/{pid}/status"
    while not stop.is_set():
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        result[0] = max(result[0], int(line.split()[1]))
        except OSError:
            return
        time.sleep(0.002)


def timed(cmd, cwd=None, memory=False):
    """Wall seconds of one command (and its own peak memory in KiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = [0]
    stop = threading.Event()
    poller = None
    if memory:
        poller = threading.Thread(target=peak_kib, args=(proc.pid, stop, peak))
        poller.start()
    _, err = proc.communicate()
    seconds = time.perf_counter() - start
    stop.set()
    if poller:
        poller.join()
    if proc.returncode not in (0, 1):
        sys.exit(f"{' '.join(cmd)} exited {proc.returncode}: {err.decode(errors='replace')}")
    return seconds, peak[0]


def tool_text(src, args, scratch):
    """The mission text as the tool saves it (CR LF, entries neutralised), so
    that the bare steps pack the same bytes as the tool."""
    target = fresh(src, scratch)
    subprocess.run([args.cli, "remove", "--all", "--quiet", "--7z", args.sz, target], check=True)
    with zipfile.ZipFile(target) as z:
        text = z.read("mission")
    shutil.rmtree(scratch)
    path = src + ".text"
    with open(path, "wb") as f:
        f.write(text)
    return path


def sync(path, directory=False):
    fd = os.open(path, os.O_RDONLY | (os.O_DIRECTORY if directory else 0))
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def bare_steps(archive, sz, switches, text):
    """The file work and the two 7-Zip runs of one update, without the tool."""
    folder, name = os.path.split(archive)
    work = os.path.join(folder, "tmp-rml-7z")
    start = time.perf_counter()
    os.mkdir(work)
    shutil.copyfile(archive, os.path.join(work, name))
    quiet = dict(cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([sz, "e", "-y", "--", name, "mission"], **quiet)
    subprocess.run([sz, "l", "-slt", "--", name], **quiet)
    # In place of the tool's text stage (not timed): the text it would save.
    paused = time.perf_counter()
    shutil.copyfile(text, os.path.join(work, "mission"))
    start += time.perf_counter() - paused
    subprocess.run([sz, "a"] + switches + ["--", name, "mission"], **quiet)
    # The check of the updated copy before it replaces the archive.
    subprocess.run([sz, "l", "-slt", "--", name], **quiet)
    subprocess.run([sz, "t", "--", name, "mission"], **quiet)
    # The backup and the update are made to last, as the tool must: the
    # backup synced, the updated copy synced and renamed over the archive.
    backup = os.path.splitext(archive)[0] + ".backup"
    shutil.copy2(archive, backup)
    sync(backup)
    sync(os.path.join(work, name))
    os.replace(os.path.join(work, name), archive)
    sync(folder, directory=True)
    shutil.rmtree(work)
    return time.perf_counter() - start


def fresh(src, scratch):
    if os.path.isdir(scratch):
        shutil.rmtree(scratch)
    os.makedirs(scratch)
    target = os.path.join(scratch, os.path.basename(src))
    shutil.copy2(src, target)
    return target


def fresh_tree(folders, scratch):
    if os.path.isdir(scratch):
        shutil.rmtree(scratch)
    out = []
    for folder in folders:
        target = os.path.join(scratch, os.path.basename(folder))
        shutil.copytree(folder, target)
        out.append(target)
    return out


def archives_below(folders):
    found = []
    for folder in folders:
        for base, dirs, files in os.walk(folder):
            dirs.sort()
            found += [os.path.join(base, f) for f in sorted(files) if f.lower().endswith(".miz")]
    return found


def med(values):
    return statistics.median(values)


# --- the two sections -----------------------------------------------------------

def run_single(cases, args, scratch):
    variants = ["tool", "tool -l1", "tool -l0", "bare", "peer"]
    print(f"\nSingle archives: medians of {args.reps} paired repetitions, seconds")
    print(f"{'archive':<28} {'text MB':>8} " + " ".join(f"{v:>9}" for v in variants) +
          f" {'tool/bare':>9} {'-l1/peer':>9} {'-l0/peer':>9} {'peak MB':>8} {'bound MB':>8}")
    rows = []
    for label, src in cases:
        text = mission_size(src)
        saved = tool_text(src, args, os.path.join(scratch, "single"))
        times = {v: [] for v in variants}
        ratios = {"tool/bare": [], "-l1/peer": [], "-l0/peer": []}
        peak = 0
        for rep in range(args.reps):
            sample = {}
            order = variants[rep % len(variants):] + variants[:rep % len(variants)]
            for v in order:
                target = fresh(src, os.path.join(scratch, "single"))
                if v == "bare":
                    sample[v] = bare_steps(target, args.sz, [], saved)
                elif v == "peer":
                    sample[v], _ = timed([sys.executable, PEER, target])
                else:
                    level = {"tool": [], "tool -l1": ["--level", "1"], "tool -l0": ["--level", "0"]}[v]
                    sample[v], kib = timed([args.cli, "remove", "--all", "--quiet", "--7z", args.sz] +
                                           level + [target], memory=(v == "tool"))
                    peak = max(peak, kib)
            for v in variants:
                times[v].append(sample[v])
            ratios["tool/bare"].append(sample["tool"] / sample["bare"])
            ratios["-l1/peer"].append(sample["tool -l1"] / sample["peer"])
            ratios["-l0/peer"].append(sample["tool -l0"] / sample["peer"])
        bound = 1.2 * text / 2**20 + 16
        row = (label, text / MB, [med(times[v]) for v in variants],
               [med(ratios[k]) for k in ratios], peak / 1024, bound)
        rows.append(row)
        print(f"{label:<28} {row[1]:8.2f} " + " ".join(f"{t:9.3f}" for t in row[2]) +
              " " + " ".join(f"{r:9.2f}" for r in row[3]) + f" {row[4]:8.1f} {row[5]:8.1f}", flush=True)
    return rows


def run_batch(folders, args, scratch):
    archives = archives_below(folders)
    print(f"\nBatch: {len(archives)} archives in {len(set(map(os.path.dirname, archives)))} folders, medians of "
          f"{args.reps} paired repetitions, seconds (cores: {os.cpu_count()})")
    variants = ["tool --jobs 1", "tool", "tool -l1", "peer loop"]
    times = {v: [] for v in variants}
    r_default, r_one, r_fast = [], [], []
    for rep in range(args.reps):
        sample = {}
        for v in variants[rep % 4:] + variants[:rep % 4]:
            copies = fresh_tree(folders, os.path.join(scratch, "batch"))
            if v == "peer loop":
                start = time.perf_counter()
                for archive in archives_below(copies):
                    subprocess.run([sys.executable, PEER, archive], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                sample[v] = time.perf_counter() - start
            else:
                extra = {"tool --jobs 1": ["--jobs", "1"], "tool": [], "tool -l1": ["--level", "1"]}[v]
                sample[v], _ = timed([args.cli, "remove", "--all", "--quiet", "--7z", args.sz] + extra + copies)
        for v in variants:
            times[v].append(sample[v])
        r_default.append(sample["tool"] / sample["peer loop"])
        r_one.append(sample["tool --jobs 1"] / sample["peer loop"])
        r_fast.append(sample["tool -l1"] / sample["peer loop"])
    for v in variants:
        print(f"  {v:<16} {med(times[v]):8.3f}")
    print(f"  tool/peer loop: {med(r_default):.2f}   tool --jobs 1/peer loop: {med(r_one):.2f}   "
          f"tool -l1/peer loop: {med(r_fast):.2f}")


def run_levels(src, args, scratch):
    """Time and archive size of a whole run at every level, on one mission."""
    print(f"\nLevels on {os.path.basename(src)} ({mission_size(src) / MB:.1f} MB text): "
          f"medians of {args.reps} paired repetitions")
    variants = ["default"] + [str(n) for n in range(10)]
    times = {v: [] for v in variants}
    sizes = {}
    for rep in range(args.reps):
        for v in variants[rep % len(variants):] + variants[:rep % len(variants)]:
            target = fresh(src, scratch)
            level = [] if v == "default" else ["--level", v]
            seconds, _ = timed([args.cli, "remove", "--all", "--quiet", "--7z", args.sz] + level + [target])
            times[v].append(seconds)
            sizes[v] = os.path.getsize(target)
    base_t, base_s = med(times["default"]), sizes["default"]
    print(f"{'level':>8} {'run s':>8} {'x default':>9} {'archive MB':>10} {'vs default':>10}")
    for v in variants:
        t = med(times[v])
        print(f"{v:>8} {t:8.2f} {t / base_t:9.2f} {sizes[v] / MB:10.2f} {100 * (sizes[v] / base_s - 1):+9.1f}%")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/release/cli/zorvelt-rml-cli"))
    parser.add_argument("--7z", dest="sz", default=shutil.which("7zz") or "/usr/bin/7zz")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--sizes", default="1,10,100,300", help="generated mission texts, MB")
    parser.add_argument("--fixtures", default=os.environ.get("ZRML_FIXTURES") or
                        os.path.join(ROOT, "..", "shared", "fixtures", "missions"))
    parser.add_argument("--levels", type=float, metavar="MB",
                        help="only time every --level on a generated mission of this size")
    parser.add_argument("--batch-only", action="store_true")
    parser.add_argument("--single-only", action="store_true")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        sys.exit(f"no tool at {args.cli} (build it: see the README's benchmark section)")
    if not os.path.isdir(args.fixtures):
        sys.exit(f"no fixtures at {args.fixtures} (set ZRML_FIXTURES)")

    with tempfile.TemporaryDirectory(prefix="zrml-bench-") as work:
        cases_dir = os.path.join(work, "cases")
        os.mkdir(cases_dir)
        fixtures = os.path.join(cases_dir, "fixtures")
        os.mkdir(fixtures)
        for name in sorted(os.listdir(args.fixtures)):
            if name.lower().endswith(".miz"):
                shutil.copyfile(os.path.join(args.fixtures, name), os.path.join(fixtures, name))
        generated = os.path.join(cases_dir, "generated")
        os.mkdir(generated)
        singles = os.path.join(cases_dir, "singles")
        os.mkdir(singles)
        print(f"{time.strftime('%Y-%m-%d %H:%M %Z')}, {os.cpu_count()} cores, "
              f"{subprocess.run([args.sz], capture_output=True, text=True).stdout.strip().splitlines()[0]}")

        if args.levels:
            target = os.path.join(singles, f"generated-{args.levels:g}MB.miz")
            write_generated(target, int(args.levels * MB))
            run_levels(target, args, os.path.join(work, "run"))
            return
        if not args.batch_only:
            cases = []
            for name in sorted(os.listdir(fixtures)):
                path = os.path.join(fixtures, name)
                out = subprocess.run([args.cli, "list", "--json", "--7z", args.sz, path],
                                     capture_output=True, text=True).stdout
                if '"state":"active"' in out.replace(" ", ""):
                    cases.append((name.split("__")[-1][:-4][:28], path))
            pretense = [n for n in os.listdir(fixtures) if "Pretense" in n]
            if pretense:
                target = os.path.join(singles, "pretense-1-entry.miz")
                prepare_pretense(os.path.join(fixtures, pretense[0]), target, args.sz)
                cases.append(("Pretense (+1 entry)", target))
            for size in [float(s) for s in args.sizes.split(",") if s]:
                target = os.path.join(singles, f"generated-{size:g}MB.miz")
                write_generated(target, int(size * MB))
                cases.append((f"generated {size:g} MB", target))
            cases.sort(key=lambda c: mission_size(c[1]))
            run_single(cases, args, os.path.join(work, "run"))

        if not args.single_only:
            for i in range(8):
                write_generated(os.path.join(generated, f"server-{i:02d}.miz"), 5 * MB)
            run_batch([fixtures], args, os.path.join(work, "run"))
            run_batch([fixtures, generated], args, os.path.join(work, "run"))
            # The same fixtures with a folder each, as servers keep missions
            # with their own files: folders run side by side.
            spread = os.path.join(cases_dir, "spread")
            for name in sorted(os.listdir(fixtures)):
                os.makedirs(os.path.join(spread, name[:-4]))
                shutil.copyfile(os.path.join(fixtures, name), os.path.join(spread, name[:-4], name))
            run_batch([spread], args, os.path.join(work, "run"))


if __name__ == "__main__":
    main()
