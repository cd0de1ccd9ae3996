#!/usr/bin/env bash
# Makes the Windows downloads: the portable zorvelt-rml-<version>-win64.zip
# (the static, stripped programs, the README and docs/windows.md as text, the licence and a note
# on 7-Zip) and the setup program zorvelt-rml-<version>-win64-setup.exe
# (packaging/windows/zorvelt-rml.nsi, NSIS) that installs the same files.
#   scripts/package-windows.sh [build folder]   (default build/win64-release)
#   scripts/package-windows.sh --reuse <build folder>
# The first makes a release cross build with mingw-w64; its version-resource
# tool runs under Wine in a prefix inside the build folder. --reuse packages
# the programs that a cross build in that folder has already made, whatever
# its build type (the test command packages its test build so). Both
# downloads land in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
reuse=false
if [ "${1:-}" = "--reuse" ]; then
  reuse=true
  shift
  [ -n "${1:-}" ] || { echo "package-windows: --reuse needs the build folder" >&2; exit 2; }
fi
build=${1:-build/win64-release}
jobs=$(zrml_jobs)
version=$(sed -n 's/^project(ZorveltRML VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-windows: no version in CMakeLists.txt" >&2; exit 1; }
command -v makensis >/dev/null || { echo "package-windows: makensis is missing (bash scripts/deps.sh test)" >&2; exit 1; }

if ! $reuse; then
  zrml_wine_start "$build/wine"
  trap zrml_wine_stop EXIT

  cmake --preset win64-release -B "$build" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
fi

name=zorvelt-rml-$version-win64
stage=$build/$name
setup=$build/$name-setup.exe
rm -rf "$stage" "$build/$name.zip" "$setup"
mkdir -p "$stage"
# Both programs: the command-line tool and the desktop program.
for exe in "$build/cli/zorvelt-rml-cli.exe" "$build/ui/win32/zorvelt-rml.exe"; do
  [ -f "$exe" ] || { echo "package-windows: $exe is missing: the cross build has not made it" >&2; exit 1; }
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$exe")" "$exe"
  python3 tests/windows/check_imports.py "$stage/$(basename "$exe")" ||
    { echo "package-windows: $(basename "$exe") must be linked statically" >&2; exit 1; }
done
# Text files for Windows: CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
# The README, then the Windows page: what a Windows user reads first and next.
{ cat README.md; echo; cat docs/windows.md; } | sed 's/\r$//; s/$/\r/' >"$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf packaging/windows/7-Zip.txt "$stage/7-Zip.txt"
# The setup's licence page wraps its text to the page itself: the licence
# in paragraphs, one line each, or the page breaks the hard-wrapped lines again.
licence_page=$build/licence-page.txt
awk 'NF { para = para (para == "" ? "" : " ") $0; next }
     { if (para != "") print para; para = ""; print "" }
     END { if (para != "") print para }' LICENSE | sed 's/\r$//; s/$/\r/' >"$licence_page"
(cd "$build" && 7zz a -tzip -mx=9 -- "$name.zip" "$name" >/dev/null)
echo "package-windows: $build/$name.zip"
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" -DLICENCE_PAGE="$(realpath "$licence_page")" -DICON="$PWD/ui/win32/zorvelt-rml.ico" \
  -DOUTFILE="$(realpath "$build")/$name-setup.exe" packaging/windows/zorvelt-rml.nsi >/dev/null
echo "package-windows: $setup"
