#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over the sources of the programs,
# the tools and the benchmarks, with the compile commands of a configured
# Linux build:   scripts/tidy.sh [build folder]   (default build/debug)
# The tests are left out: their GoogleTest and Qt Test headers make each file
# several times slower to read, and the test command runs on two cores too.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build=${1:-build/debug}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
# Only files of the tree, none of the build's own (the Qt moc output).
"$tidy" -p "$build" -j "$(zrml_jobs)" -quiet "^$zrml_root/(?!build/|tests/)" 2>&1 |
  { grep -vE '^(clang-tidy|[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy)' || true; }
