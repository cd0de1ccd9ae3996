#!/usr/bin/env python3
"""Peak memory of one zorvelt-rml-cli call by the number of paths it is given.

Each path names a missing archive, so that every run fails at once and only
the tool's own handling of the paths is measured (one xargs batch holds some
20,000 of them). Prints the peak resident size for each count.
Usage: bench/paths_memory.py [CLI] [COUNT ...]
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "build/release/cli/zorvelt-rml-cli")
counts = [int(c) for c in sys.argv[2:]] or [1000, 4000, 20000]

with tempfile.TemporaryDirectory() as folder:
    for count in counts:
        paths = [os.path.join(folder, "m%06d.miz" % i) for i in range(count)]
        child = subprocess.Popen([cli, "remove", "--all", "--7z", "/bin/true"] + paths,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0
        print("%6d paths: peak %8.1f MB" % (count, usage.ru_maxrss / 1024))
