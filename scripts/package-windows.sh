#!/usr/bin/env bash
# Makes the Windows download, zorvelt-rml-<version>-win64.zip: the static,
# stripped programs, the README as text, the licence and a note on 7-Zip.
#   scripts/package-windows.sh [build folder]   (default build/win64-release)
# A release cross build with mingw-w64; its version-resource tool runs under
# Wine in a prefix inside the build folder. The zip lands in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64-release}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
version=$(sed -n 's/^project(ZorveltRML VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-windows: no version in CMakeLists.txt" >&2; exit 1; }

export WINEPREFIX=$PWD/$build/wine
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZRML_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

name=zorvelt-rml-$version-win64
stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage"
# Every program the build made: the command-line tool, and the desktop
# program where the build has it.
for exe in "$build/cli/zorvelt-rml-cli.exe" "$build"/ui/win32/*.exe; do
  [ -f "$exe" ] || continue
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$exe")" "$exe"
  if x86_64-w64-mingw32-objdump -p "$stage/$(basename "$exe")" | grep -qiE "DLL Name: (libstdc|libgcc|libwinpthread)"; then
    echo "package-windows: $(basename "$exe") needs a compiler DLL; it must be linked statically" >&2
    exit 1
  fi
done
# Text files for Windows: CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf README.md "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf packaging/windows/7-Zip.txt "$stage/7-Zip.txt"
(cd "$build" && 7zz a -tzip -mx=9 -- "$name.zip" "$name" >/dev/null)
echo "package-windows: $build/$name.zip"
