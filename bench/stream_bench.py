#!/usr/bin/env python3
"""The built-in engine's goals, measured (a benchmark, not a test).

In one paired session on generated missions in the DCS editor's layout
(--sizes, in MB of mission text; the table on line 3), each repetition runs
in turn, on fresh copies:

  remove      zorvelt-rml-cli remove --all --jobs 1 (the built-in engine)
  floor A     7zz e -so archive mission | pigz -1 -p CORES > file; sync file

and the same two pinned to two cores (taskset -c 0,1, pigz -p 2) for the
--pinned size. Then list and report of the largest mission, and a batch of
--small missions of 20 KB in one folder with --jobs 1 and --jobs 2.

It prints the medians, the medians of the paired ratios to floor A, and each
run's peak memory (the kernel's maximum resident set, through GNU time)
against the mission text and the table. Needs 7zz, pigz, taskset and
/usr/bin/time.

Usage: bench/stream_bench.py [--cli EXE] [--7z EXE] [--reps N]
                             [--sizes 1,100,1000] [--pinned 100] [--small 20]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench  # noqa: E402  (the mission generator of the 7-Zip benchmark)

MIB = 1024 * 1024


def run(cmd):
    """Wall seconds and peak resident memory (KiB) of one command: GNU time
    reports the maximum resident set of the program it starts (a child of
    this large process would count the pages it shares with it)."""
    with tempfile.NamedTemporaryFile("r") as out:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if proc.returncode not in (0, 1):
            sys.exit(f"{' '.join(cmd)} exited {proc.returncode}: {proc.stderr.decode(errors='replace')}")
        return seconds, int(out.read().split()[-1])


def fresh(src, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    target = os.path.join(scratch, os.path.basename(src))
    shutil.copyfile(src, target)
    return target


def med(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def table_bytes(src):
    """The bytes of the table's lines, as the engine holds them."""
    import zipfile
    with zipfile.ZipFile(src) as z:
        lines = z.read("mission").split(b"\n")
    start = next(i for i, line in enumerate(lines) if b'["requiredModules"] =' in line)
    end = next(i for i in range(start, len(lines)) if b'end of ["requiredModules"]' in lines[i])
    return sum(len(line) + 1 for line in lines[start:end + 1])


def floor_cmd(sz, archive, cores, pinned):
    cmd = ["sh", "-c", '"$1" e -so -- "$2" mission 2>/dev/null | pigz -1 -p "$3" > "$2.floor" && sync "$2.floor"',
           "floor", sz, archive, str(cores)]
    return (["taskset", "-c", "0,1"] + cmd) if pinned else cmd


def remove_cmd(cli, archive, pinned):
    cmd = [cli, "remove", "--all", "--quiet", "--jobs", "1", archive]
    return (["taskset", "-c", "0,1"] + cmd) if pinned else cmd


def paired(name, src, text, args, scratch, pinned=False):
    cores = 2 if pinned else len(os.sched_getaffinity(0))
    times = {"remove": [], "floor A": []}
    ratios = []
    peak = 0
    for _ in range(args.reps):
        target = fresh(src, scratch)
        s, kib = run(remove_cmd(args.cli, target, pinned))
        times["remove"].append(s)
        peak = max(peak, kib)
        target = fresh(src, scratch)
        f, _ = run(floor_cmd(args.sz, target, cores, pinned))
        times["floor A"].append(f)
        ratios.append(s / f)
    table = table_bytes(src)
    print(f"{name}: remove {med(times['remove']):.3f} s, floor A {med(times['floor A']):.3f} s, "
          f"ratio {med(ratios):.2f}x (range {min(ratios):.2f}-{max(ratios):.2f}); "
          f"peak {peak / 1024:.1f} MiB, text {text / MIB:.0f} MiB, table {table} bytes")


def reading(src, text, args):
    for command in ("list", "report"):
        times, peak = [], 0
        for _ in range(args.reps):
            s, kib = run([args.cli, command, src])
            times.append(s)
            peak = max(peak, kib)
        print(f"{command} of {text / MIB:.0f} MiB text: {med(times):.4f} s, peak {peak / 1024:.1f} MiB")


def batch(args, base):
    src = os.path.join(base, "small")
    os.makedirs(src)
    for i in range(args.small):
        bench.write_generated(os.path.join(src, f"m{i:03d}.miz"), 20 * 1000)
    work = os.path.join(base, "batch")
    times = {1: [], 2: []}
    ratios = []
    for _ in range(args.reps):
        this = {}
        for jobs in (1, 2):
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree(src, work)
            s, _ = run([args.cli, "remove", "--all", "--quiet", "--jobs", str(jobs), work])
            this[jobs] = s
            times[jobs].append(s)
        ratios.append(this[2] / this[1])
    print(f"batch of {args.small} missions of 20 KB: --jobs 1 {med(times[1]):.3f} s, --jobs 2 "
          f"{med(times[2]):.3f} s, ratio {med(ratios):.2f}x")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", default=os.path.join(bench.ROOT, "build", "release", "cli", "zorvelt-rml-cli"))
    p.add_argument("--7z", dest="sz", default=shutil.which("7zz") or "7zz")
    p.add_argument("--reps", type=int, default=5)
    p.add_argument("--sizes", default="1,100,1000")
    p.add_argument("--pinned", type=int, default=100)
    p.add_argument("--small", type=int, default=20)
    args = p.parse_args()
    for tool in ("pigz", "taskset", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not on PATH")
    base = tempfile.mkdtemp(prefix="zrml-stream-bench-")
    try:
        scratch = os.path.join(base, "run")
        sizes = [int(s) for s in args.sizes.split(",") if s]
        cases = {}
        for mb in sorted(set(sizes + [args.pinned])):
            src = os.path.join(base, f"gen{mb}.miz")
            cases[mb] = (src, bench.write_generated(src, mb * bench.MB))
        print(f"{len(os.sched_getaffinity(0))} cores, load average {os.getloadavg()[0]:.1f}")
        for mb in sizes:
            paired(f"{mb} MB", *cases[mb], args, scratch)
        paired(f"{args.pinned} MB on two cores", *cases[args.pinned], args, scratch, pinned=True)
        reading(*cases[max(sizes)], args)
        batch(args, base)
        print(f"load average {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
