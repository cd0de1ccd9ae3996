#!/usr/bin/env bash
# Makes the Wine prefix of the desktop program's test: the null display
# driver, so that windows are made and driven without any X server, and the
# registry key of an installed 7-Zip naming the Windows 7-Zip folder, and
# with a third argument the screen's dots per inch (144: a scale of 150 %):
#   setup-prefix.sh <prefix> <folder of 7z.exe> [dpi]
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib.sh"
prefix=$1
sevenzip=$2
dpi=${3:-}
if [ ! -f "$sevenzip/7z.exe" ]; then
  bash "$zrml_root/scripts/fetch-7zip-windows.sh" "$sevenzip"
fi
"$zrml_root/scripts/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
zrml_wine_7zip_key "$prefix" "$sevenzip"
if [ -n "$dpi" ]; then
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    "$zrml_root/scripts/wine-run.sh" "$prefix" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  done
fi
WINEPREFIX=$prefix wineserver -w
