#!/usr/bin/env bash
# Makes the Wine prefix of the desktop program's test: the null display
# driver, so that windows are made and driven without any X server, and the
# registry key of an installed 7-Zip naming the Windows 7-Zip folder:
#   setup-prefix.sh <prefix> <folder of 7z.exe>
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib.sh"
prefix=$1
sevenzip=$2
if [ ! -f "$sevenzip/7z.exe" ]; then
  bash "$zrml_root/scripts/fetch-7zip-windows.sh" "$sevenzip"
fi
"$zrml_root/scripts/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
zrml_wine_7zip_key "$prefix" "$sevenzip"
WINEPREFIX=$prefix wineserver -w
