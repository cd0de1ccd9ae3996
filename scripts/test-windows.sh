#!/usr/bin/env bash
# The Windows part of the test command: cross-builds the engine, the
# command-line tool and their tests with mingw-w64, and runs them under Wine
# with the real Windows 7-Zip, then compares the Windows tool with the Linux
# build on copies of the real missions (tests/windows/compare-with-linux.sh).
# Last, it makes the zip and the setup program from this same build
# (scripts/package-windows.sh --reuse: no second, release cross build) and
# puts the setup program through its paces in a fresh prefix
# (tests/windows/setup-test.sh).
#   scripts/test-windows.sh [linux build folder] [windows build folder]
#   (default build/debug and build/win64)
# Everything stays under the Windows build folder: the 7-Zip package, the
# Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
linux_build=${1:-build/debug}
build=${2:-build/win64}
jobs=$(zrml_jobs)

bash scripts/fetch-7zip-windows.sh "$build/7-Zip" >/dev/null
# Parallel first runs on a fresh prefix must not wait on each other for ever.
bash tests/windows/wine-lock-test.sh "$build/wine-lock-test"

# One server for the whole run; only this prefix's server is ended, whatever
# happens below.
zrml_wine_start "$build/wine"
trap zrml_wine_stop EXIT
# Makes the prefix (once), then writes where 7-Zip is, as its set-up does.
# This first program also starts the prefix's services, which keep the output
# they were started with: it must be none of a test's.
zrml_wine_7zip_key "$WINEPREFIX" "$build/7-Zip"

# Unoptimised and without debug information (the win64 preset): the static
# links of a debug build take longer than the tests.
cmake --preset win64 -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" 2>&1 | grep -E "error|warning:" || true
cmake --build "$build" -j "$jobs" >/dev/null
(cd "$build" && ctest --output-on-failure -j "$jobs")
bash tests/windows/compare-with-linux.sh "$linux_build" "$build"
bash scripts/package-windows.sh --reuse "$build" >/dev/null
version=$(sed -n 's/^project(ZorveltRML VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Wine lends the programs DLLs that Windows lacks: what they import is checked here.
python3 tests/windows/check_imports.py "$build/zorvelt-rml-$version-win64.zip" "$build/zorvelt-rml-$version-win64-setup.exe"
bash tests/windows/setup-test.sh "$build/zorvelt-rml-$version-win64-setup.exe" "$build/zorvelt-rml-$version-win64.zip" \
  "$build/7-Zip" "$build/setup-test" --open-with
