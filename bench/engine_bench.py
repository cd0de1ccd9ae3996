#!/usr/bin/env python3
"""The built-in archive engine against 7-Zip, the peers and the floor, in one
paired session (not a test).

For generated missions in the DCS editor's layout (--sizes, in MB of mission
text) and a batch of the real missions of the fixtures folder, runs in turn
within every repetition, each on a fresh copy:

  builtin     zorvelt-rml-cli remove --all (the built-in engine, zlib level 6)
  7zip        the same with --engine 7zip at 7-Zip's default level
  7zip -l1    the same with --engine 7zip --level 1
  7zip bare   the bare 7-Zip steps of such a run (bench.py's), default level
  zipfile     bench/zip_peer.py, Python's zipfile at zlib level 6
  zip         Info-ZIP: unzip -p mission | sed > mission; zip -6 archive
              mission; sync
  floor       7zz e -so archive mission | pigz -1 -p CORES > file; sync file

and prints the medians, the medians of the paired ratios to the floor, the
archive sizes after the run against the original, and the built-in engine's
peak memory (VmHWM) against the mission text.

Usage: bench/engine_bench.py [--cli EXE] [--7z EXE] [--reps N]
                             [--sizes 1,10,30,100,300] [--fixtures DIR]
Needs pigz and Info-ZIP's zip and unzip on PATH.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench  # noqa: E402  (the generators and timers of the 7-Zip benchmark)

SED_RML = ('/\\["requiredModules"\\]/,/end of \\["requiredModules"\\]/ '
           '{ /requiredModules/! s/^\\( *\\)\\["/\\1--/ }')


def runners(args, text_path):
    cores = str(os.cpu_count() or 1)
    return {
        "builtin": lambda a: bench.timed([args.cli, "remove", "--all", "--quiet", "--jobs", "1", a],
                                         memory=True),
        "7zip": lambda a: bench.timed([args.cli, "remove", "--all", "--quiet", "--jobs", "1", "--7z",
                                       args.sz, a]),
        "7zip -l1": lambda a: bench.timed([args.cli, "remove", "--all", "--quiet", "--jobs", "1", "--7z",
                                           args.sz, "--level", "1", a]),
        "7zip bare": lambda a: (bench.bare_steps(a, args.sz, [], text_path), 0) if text_path else (0.0, 0),
        "zipfile": lambda a: bench.timed([sys.executable, bench.PEER, a]),
        "zip": lambda a: bench.timed(["sh", "-c", 'cd "$(dirname "$1")" && unzip -p "$1" mission | sed "$2" '
                                      '> mission && zip -q -6 "$1" mission && sync "$1"', "zip", a,
                                      SED_RML]),
        "floor": lambda a: bench.timed(["sh", "-c", '"$1" e -so -- "$2" mission 2>/dev/null | pigz -1 -p "$3" '
                                        '> "$2.floor" && sync "$2.floor"', "floor", args.sz, a, cores]),
    }


def run_case(name, sources, args, scratch, text_path=None):
    """sources: the archives of one case (one, or a batch run one after another)."""
    run = runners(args, text_path)
    times = {k: [] for k in run}
    ratios = {k: [] for k in run}
    sizes = {k: 0 for k in run}
    peak = 0
    original = sum(os.path.getsize(s) for s in sources)
    for _ in range(args.reps):
        this = {}
        for kind, fn in run.items():
            total = 0.0
            after = 0
            for src in sources:
                target = bench.fresh(src, scratch)
                seconds, kib = fn(target)
                total += seconds
                peak = max(peak, kib) if kind == "builtin" else peak
                after += os.path.getsize(target)
                if kind == "floor":
                    after = after - os.path.getsize(target) + os.path.getsize(target + ".floor")
            this[kind] = total
            times[kind].append(total)
            sizes[kind] = after
        for kind in run:
            if this["floor"] > 0:
                ratios[kind].append(this[kind] / this["floor"])
    text = sum(bench.mission_size(s) for s in sources)
    print(f"\n{name}: {len(sources)} archive(s), {original / bench.MB:.2f} MB, mission text "
          f"{text / bench.MB:.1f} MB")
    print(f"  {'':10} {'median s':>9} {'x floor':>8} {'archive after':>14}")
    for kind in run:
        if kind == "7zip bare" and not text_path:
            continue
        change = "" if kind == "floor" else f"{(sizes[kind] / original - 1) * 100:+.1f}%"
        if kind == "floor":
            change = f"(pigz -1 {sizes[kind] / bench.MB:.2f} MB)"
        print(f"  {kind:10} {bench.med(times[kind]):9.3f} {bench.med(ratios[kind]):8.2f} {change:>14}")
    if text_path:
        print(f"  7zip / bare steps: {bench.med(times['7zip']) / bench.med(times['7zip bare']):.2f}x")
    if text:
        print(f"  builtin peak memory {peak / 1024:.1f} MiB = {peak * 1024 / text:.2f}x the text")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", default=os.path.join(bench.ROOT, "build", "release", "cli", "zorvelt-rml-cli"))
    p.add_argument("--7z", dest="sz", default=shutil.which("7zz") or "7zz")
    p.add_argument("--reps", type=int, default=5)
    p.add_argument("--sizes", default="1,10,30,100,300")
    p.add_argument("--fixtures", default=os.path.join(bench.ROOT, "..", "shared", "fixtures", "missions"))
    args = p.parse_args()
    for tool in ("pigz", "zip", "unzip"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not on PATH")
    base = tempfile.mkdtemp(prefix="zrml-engine-bench-")
    try:
        cases = os.path.join(base, "cases")
        os.makedirs(cases)
        scratch = os.path.join(base, "run")
        for mb in [int(s) for s in args.sizes.split(",") if s]:
            src = os.path.join(cases, f"gen{mb}.miz")
            bench.write_generated(src, mb * bench.MB)
            text = bench.tool_text(src, args, scratch)
            run_case(f"generated {mb} MB", [src], args, scratch, text)
        if os.path.isdir(args.fixtures):
            real = [os.path.join(args.fixtures, f) for f in sorted(os.listdir(args.fixtures))
                    if f.endswith(".miz") and bench.mission_size(os.path.join(args.fixtures, f))]
            good = []
            for f in real:
                try:
                    zipfile.ZipFile(f).testzip()
                    good.append(f)
                except zipfile.BadZipFile:
                    pass
            run_case("real missions", good, args, scratch)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
