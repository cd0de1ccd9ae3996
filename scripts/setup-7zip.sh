#!/usr/bin/env bash
# Makes the installed 7-Zip findable the way the program looks for it: a
# registry file in the Windows .reg format whose HKLM\SOFTWARE\7-Zip "Path"
# names a folder holding 7z.exe, here a link to the 7zz console program.
# Quick and idempotent: nothing is rewritten when it is already right.
set -euo pipefail

reg_file=/etc/zorvelt-rml/registry.reg
folder=/usr/local/lib/zorvelt-rml/7-Zip/
program=$(command -v 7zz || true)
if [ -z "$program" ]; then
  echo "setup-7zip: 7zz is not installed (Debian package 7zip)" >&2
  exit 1
fi

# The .reg text escapes backslashes and double quotes in values.
escaped=${folder//\\/\\\\}
escaped=${escaped//\"/\\\"}
# (The x keeps the final line break from the command substitution.)
wanted=$(printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\r\n"Path"="%s"\r\n' "$escaped"; printf x)
wanted=${wanted%x}

# An installed zorvelt-rml package ships its own registry file (a conffile,
# naming its own 7z.exe link): that file is the package's and the admin's, and
# is left alone. The package takes over this script's file when it comes, and
# its purge removes it; run this script again after a purge.
reg_owned() { command -v dpkg-query >/dev/null && dpkg-query -S "$reg_file" >/dev/null 2>&1; }
if reg_owned && [ "$(dpkg-query -W -f='${db:Status-Status}' zorvelt-rml 2>/dev/null)" != installed ]; then
  echo "setup-7zip: $reg_file is kept from the removed zorvelt-rml package and names its" \
    "removed 7z.exe; run 'apt-get purge zorvelt-rml' (or install the package again)" >&2
  exit 1
fi

link_ok() { [ "$(readlink "${folder}7z.exe" 2>/dev/null)" = "$program" ]; }
reg_ok() { [ -f "$reg_file" ] && [ "$(cat "$reg_file"; printf x)" = "${wanted}x" ]; }
link_ok && { reg_ok || reg_owned; } && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup-7zip: please run as root" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
if ! link_ok; then
  "${sudo_cmd[@]}" mkdir -p "$folder"
  "${sudo_cmd[@]}" ln -sfn "$program" "${folder}7z.exe"
fi
if reg_owned; then
  echo "setup-7zip: $reg_file belongs to the zorvelt-rml package; left as it is"
elif ! reg_ok; then
  "${sudo_cmd[@]}" mkdir -p "$(dirname "$reg_file")"
  printf '%s' "$wanted" | "${sudo_cmd[@]}" tee "$reg_file.tmp" >/dev/null
  "${sudo_cmd[@]}" chmod 644 "$reg_file.tmp"
  "${sudo_cmd[@]}" mv -f "$reg_file.tmp" "$reg_file"
fi
reg_owned || echo "setup-7zip: $reg_file names ${folder}7z.exe -> $program"
