#!/usr/bin/env bash
# Builds everything (installing what is missing), checks the formatting and
# runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, both with warnings as
# errors; runs clang-tidy over the sources; builds the fuzz targets with
# Clang and runs each briefly. Then cross-builds everything but the Qt window
# for Windows and tests it under Wine with the Windows 7-Zip, and installs and
# uninstalls the setup program made from that build (scripts/test-windows.sh),
# and gives the Debian package its trial
# (packaging/linux/trial.sh: build, validate, install, use, purge; 7-Zip stays
# findable throughout).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
bash scripts/deps.sh test
bash scripts/setup-7zip.sh
jobs=$(zrml_jobs)

echo "== format check"
bash scripts/format.sh --check
echo "== no merge-conflict markers left in the tracked files"
if git grep -n -I -E '^(<<<<<<<|>>>>>>>)( |$)' -- . ; then
  echo "a merge left its conflict markers in the lines above" >&2
  exit 1
fi
echo "== include check (docs/ARCHITECTURE.md's table of layers)"
python3 scripts/check-includes.py
echo "== link check (the Markdown pages' links and their headings)"
python3 scripts/check-links.py

# The builds are CMakePresets.json's, each in build/<preset>.
for preset in debug asan-ubsan; do
  echo "== build and test: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" 2>&1 | grep -E "error|warning:" || true
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  ctest --preset "$preset" -j "$jobs"
done
echo "== clang-tidy (.clang-tidy) over the sources, with the debug build's compile commands"
bash scripts/tidy.sh build/debug
echo "== fuzz targets (clang + libFuzzer, ASan/UBSan), a fixed number of inputs each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null
ctest --preset fuzz -j "$jobs"
echo "== Windows: cross build, tests under Wine with the Windows 7-Zip, comparison with Linux"
bash scripts/test-windows.sh build/debug
echo "== Debian package: build, validation, install, use, purge"
bash packaging/linux/trial.sh build/debug/cli/zorvelt-rml-cli
echo "== all tests passed"
