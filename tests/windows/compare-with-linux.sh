#!/usr/bin/env bash
# The Windows command-line tool under Wine against the Linux build, on copies
# of every real mission and on a few awkward names (see compare_with_linux.py):
#   tests/windows/compare-with-linux.sh <linux build> <windows build>
set -euo pipefail
here=$(dirname "$0")
exec python3 "$here/compare_with_linux.py" "$@"
