#!/usr/bin/env bash
# Takes docs/windows.md's pictures of the Windows desktop program: builds it for
# Windows, runs zrml_win32ui_screenshots under Wine on an X server of its own
# (Xvfb), with Wine drawing the window frames itself, and writes PNGs into
# docs/screenshots/windows/. Wine draws its own controls: these are pictures,
# not pixel tests.
#   scripts/win32ui-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build=build/win64
# Wine's own fonts (Marlett draws the title bars' buttons), the X server and ImageMagick.
for p in fonts-wine xvfb imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
cmake --preset win64 >/dev/null
cmake --build "$build" -j "$(zrml_jobs)" --target zrml_win32ui_screenshots >/dev/null
bash scripts/fetch-7zip-windows.sh "$build/7-Zip" >/dev/null

prefix=$PWD/$build/wine-shots
out=$(mktemp -d)
zrml_xvfb_pid=
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ -n "$zrml_xvfb_pid" ] && kill "$zrml_xvfb_pid" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
zrml_xvfb_start

scripts/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
scripts/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
zrml_wine_7zip_key "$prefix" "$build/7-Zip"
# Under the program's own name, so that its windows show it.
mkdir -p "$out/bin"
cp "$build/tests/ui/win32/zrml_win32ui_screenshots.exe" "$out/bin/zorvelt-rml.exe"
ZRML_7ZIP=$(zrml_winpath "$build/7-Zip/7z.exe") \
  scripts/wine-run.sh "$prefix" "$out/bin/zorvelt-rml.exe" "$(zrml_winpath "$out")" >/dev/null

mkdir -p docs/screenshots/windows
for bmp in "$out"/*.bmp; do
  convert "$bmp" "docs/screenshots/windows/$(basename "${bmp%.bmp}").png"
done
ls docs/screenshots/windows
