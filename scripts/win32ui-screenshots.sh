#!/usr/bin/env bash
# Takes the README's pictures of the Windows desktop program: builds it for
# Windows, runs zrml_win32ui_screenshots under Wine on an X server of its own
# (Xvfb), with Wine drawing the window frames itself, and writes PNGs into
# docs/screenshots/windows/. Wine draws its own controls: these are pictures,
# not pixel tests.
#   scripts/win32ui-screenshots.sh [display number, default 71]
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${1:-71}
build=build/win64
# Wine's own fonts (Marlett draws the title bars' buttons), the X server and ImageMagick.
for p in fonts-wine xvfb imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target zrml_win32ui_screenshots >/dev/null
bash scripts/fetch-7zip-windows.sh "$build/7-Zip" >/dev/null

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
prefix=$PWD/$build/wine-shots
out=$(mktemp -d)
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
sleep 1

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
export DISPLAY=$display
scripts/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
scripts/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
scripts/wine-run.sh "$prefix" reg add 'HKLM\SOFTWARE\7-Zip' /v Path /d "$(winpath "$PWD/$build/7-Zip/")" /f \
  /reg:64 >/dev/null
# Under the program's own name, so that its windows show it.
mkdir -p "$out/bin"
cp "$build/tests/ui/win32/zrml_win32ui_screenshots.exe" "$out/bin/zorvelt-rml.exe"
ZRML_7ZIP=$(winpath "$PWD/$build/7-Zip/7z.exe") \
  scripts/wine-run.sh "$prefix" "$out/bin/zorvelt-rml.exe" "$(winpath "$out")" >/dev/null

mkdir -p docs/screenshots/windows
for bmp in "$out"/*.bmp; do
  convert "$bmp" "docs/screenshots/windows/$(basename "${bmp%.bmp}").png"
done
ls docs/screenshots/windows
