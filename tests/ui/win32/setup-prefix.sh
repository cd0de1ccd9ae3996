#!/usr/bin/env bash
# Makes the Wine prefix of the desktop program's test: the null display
# driver, so that windows are made and driven without any X server, and the
# registry key of an installed 7-Zip naming the Windows 7-Zip folder:
#   setup-prefix.sh <prefix> <folder of 7z.exe>
set -euo pipefail
prefix=$1
sevenzip=$2
run=$(dirname "$0")/../../../scripts/wine-run.sh
if [ ! -f "$sevenzip/7z.exe" ]; then
  bash "$(dirname "$0")/../../../scripts/fetch-7zip-windows.sh" "$sevenzip"
fi
folder="Z:$(cd "$sevenzip" && pwd)/"
folder=${folder//\//\\}
"$run" "$prefix" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
"$run" "$prefix" reg add 'HKLM\SOFTWARE\7-Zip' /v Path /d "$folder" /f /reg:64 >/dev/null
WINEPREFIX=$prefix wineserver -w
