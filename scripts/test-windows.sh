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
linux_build=${1:-build/debug}
build=${2:-build/win64}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

bash scripts/fetch-7zip-windows.sh "$build/7-Zip" >/dev/null
# Parallel first runs on a fresh prefix must not wait on each other for ever.
bash tests/windows/wine-lock-test.sh "$build/wine-lock-test"

export WINEPREFIX=$PWD/$build/wine
export WINEDEBUG=-all
# One server for the whole run, started before any Wine program: a server
# that a test started would hold that test's output open, and ctest would
# wait for it. Only this prefix's server is ended, whatever happens below.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# Makes the prefix (once), then writes where 7-Zip is, as its set-up does:
# HKLM\SOFTWARE\7-Zip, value Path, in the 64-bit view. This first program
# also starts the prefix's services, which keep the output they were started
# with: it must be none of a test's.
scripts/wine-run.sh "$WINEPREFIX" reg add 'HKLM\SOFTWARE\7-Zip' /v Path /t REG_SZ \
  /d "Z:$(realpath "$build/7-Zip" | tr / '\\')\\" /f /reg:64 >/dev/null 2>&1

# Unoptimised and without debug information: the static links of a debug
# build take longer than the tests.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DZRML_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" 2>&1 | grep -E "error|warning:" || true
cmake --build "$build" -j "$jobs" >/dev/null
(cd "$build" && ctest --output-on-failure -j "$jobs")
bash tests/windows/compare-with-linux.sh "$linux_build" "$build"
bash scripts/package-windows.sh --reuse "$build" >/dev/null
version=$(sed -n 's/^project(ZorveltRML VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bash tests/windows/setup-test.sh "$build/zorvelt-rml-$version-win64-setup.exe" "$build/zorvelt-rml-$version-win64.zip" \
  "$build/7-Zip" "$build/setup-test"
