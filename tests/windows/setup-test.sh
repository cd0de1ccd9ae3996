#!/usr/bin/env bash
# The setup program as a Windows user meets it, under Wine in a fresh prefix:
#   tests/windows/setup-test.sh <setup.exe> <portable.zip> <7-Zip folder> <scratch folder> [--open-with]
# The portable zip must hold exactly the files that the setup installs
# (both programs, README.txt, LICENSE.txt, 7-Zip.txt), byte for byte.
# Installs silently (/S) three times: while .miz belongs to nobody; while
# another program is the default of .miz; and while that program is also
# listed under "Open with". That program's entries must stay as they were.
# Each time it checks the files, the Start-menu shortcut, the uninstall entry
# and the "Open with" entries, then uninstalls with the entry's quiet command
# and checks that nothing of the program is left but the user's settings in
# %APPDATA%. The third time the installed command-line tool also runs on a
# mission, with 7-Zip registered in the 32-bit view only (as a 32-bit
# 7-Zip's set-up does), and with --open-with the installed window is started
# through the "Open with" command and must begin a run on the mission.
# Only this prefix's wineserver is ended.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
setup=$(realpath "$1")
zip=$(realpath "$2")
seven_zip=$(realpath "$3")
scratch=$4
open_with=false
[ "${5:-}" = "--open-with" ] && open_with=true

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
prefix=$scratch/wine
export WINEPREFIX=$prefix
export WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true' EXIT

fail() {
  echo "setup-test: $*" >&2
  exit 1
}
wine_() { "$run" "$prefix" "$@" </dev/null; }
# A value of a key in the 64-bit view, as `reg query` prints it; empty when
# the key or the value is missing. "" names the key's default value, which
# reg prints as "(value not set)" when it has none.
reg_value() {
  local key=$1 name=$2 out
  if [ -z "$name" ]; then
    out=$(wine_ reg query "$key" /ve /reg:64 2>/dev/null) || return 0
    name='(Default)'
  else
    out=$(wine_ reg query "$key" /v "$name" /reg:64 2>/dev/null) || return 0
  fi
  printf '%s\n' "$out" | tr -d '\r' | awk -v n="$name" '
    { line = $0; sub(/^ +/, "", line) }
    index(line, n " ") == 1 {
      rest = substr(line, length(n) + 1); sub(/^ +REG_[A-Z_]+ */, "", rest)
      if (n != "(Default)" || rest != "(value not set)") print rest
      exit
    }'
}
key_exists() { wine_ reg query "$1" /reg:64 >/dev/null 2>&1; }
expect_value() {
  local got
  got=$(reg_value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1, ${2:-(default)}: '$got', expected '$3'"
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvelt RML'
classes='HKLM\Software\Classes'
progid=ZorveltRML.Mission
install_dir=$prefix/drive_c/Program\ Files/Zorvelt\ RML
shortcut=$prefix/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Zorvelt\ RML.lnk
exe_win='C:\Program Files\Zorvelt RML\zorvelt-rml.exe'
open_command="\"$exe_win\" \"%1\""

# One server for the whole test, and the prefix and its services made with no
# output of ours attached: a server or service that a captured call started
# would hold that capture open.
mkdir -p "$prefix"
start_server() { wineserver -p </dev/null >/dev/null 2>&1; }
start_server
wine_ reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
appdata=$(wine_ cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
settings_dir=$(wine_ winepath -u "$appdata\\Zorvelt RML" 2>/dev/null | tr -d '\r')
[ -n "$settings_dir" ] || fail "no %APPDATA% in the prefix"

files="7-Zip.txt LICENSE.txt README.txt zorvelt-rml-cli.exe zorvelt-rml.exe"
portable=$scratch/portable
mkdir -p "$portable"
(cd "$portable" && 7zz x -- "$zip" >/dev/null)
[ "$(find "$portable" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || fail "the zip does not hold one folder"
portable=$(find "$portable" -mindepth 1 -maxdepth 1)
[ "$(ls "$portable" | LC_ALL=C sort | tr '\n' ' ')" = "$files " ] || fail "the zip holds: $(ls "$portable" | tr '\n' ' ')"

install() {
  wine_ "$setup" /S >/dev/null 2>&1 || fail "the silent install exited with $?"
  for f in $files; do
    cmp -s "$install_dir/$f" "$portable/$f" || fail "not installed as the zip has it: $f"
  done
  [ -f "$install_dir/uninstall.exe" ] || fail "no uninstaller"
  python3 "$here/check_imports.py" "$install_dir" || fail "an installed program needs a DLL that Windows lacks"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  # The link names the installed program (its path is stored in UTF-16 or in the code page).
  python3 - "$shortcut" <<'EOF' || fail "the shortcut does not name the installed program"
import sys
data = open(sys.argv[1], "rb").read()
target = "Zorvelt RML\\zorvelt-rml.exe"
sys.exit(0 if target.encode("utf-16-le") in data or target.encode("latin-1") in data else 1)
EOF

  expect_value "$uninstall_key" DisplayName "Zorvelt RML"
  expect_value "$uninstall_key" DisplayVersion "$version"
  expect_value "$uninstall_key" Publisher "Zorvelt RML developers"
  expect_value "$uninstall_key" DisplayIcon "\"$exe_win\",0"
  expect_value "$uninstall_key" UninstallString '"C:\Program Files\Zorvelt RML\uninstall.exe"'
  expect_value "$uninstall_key" QuietUninstallString '"C:\Program Files\Zorvelt RML\uninstall.exe" /S'
  local size
  size=$(reg_value "$uninstall_key" EstimatedSize)
  # In KiB: the two programs alone are far more than 100 KiB.
  [ -n "$size" ] && [ $((size)) -gt 100 ] || fail "EstimatedSize '$size'"

  expect_value "$classes\\$progid\\shell\\open\\command" "" "$open_command"
  expect_value "$classes\\Applications\\zorvelt-rml.exe\\shell\\open\\command" "" "$open_command"
  key_exists "$classes\\Applications\\zorvelt-rml.exe\\SupportedTypes" || fail "no SupportedTypes"
  wine_ reg query "$classes\\Applications\\zorvelt-rml.exe\\SupportedTypes" /v .miz /reg:64 >/dev/null 2>&1 ||
    fail "SupportedTypes has no .miz"
  wine_ reg query "$classes\\.miz\\OpenWithProgids" /v "$progid" /reg:64 >/dev/null 2>&1 ||
    fail ".miz's OpenWithProgids has no $progid"
}

uninstall() {
  # The user's settings, which must outlive the program.
  mkdir -p "$settings_dir"
  printf '[MAIN]\r\nTop=10\r\n' >"$settings_dir/zorvelt-rml.ini"
  local command
  command=$(reg_value "$uninstall_key" QuietUninstallString)
  [ -n "$command" ] || fail "no QuietUninstallString"
  # The uninstaller hands over to a copy of itself in %TEMP% and returns:
  # its last step removes the uninstall entry.
  # The entry's command is a quoted program and its switch, as a shell runs it.
  local program=${command#\"}
  program=${program%%\"*}
  [ "$command" = "\"$program\" /S" ] || fail "QuietUninstallString '$command' is not the uninstaller with /S"
  wine_ "$program" /S >/dev/null 2>&1 || fail "the silent uninstall exited with $?"
  for _ in $(seq 240); do
    if ! key_exists "$uninstall_key" && [ ! -e "$install_dir" ]; then break; fi
    sleep 0.5
  done
  sleep 1

  [ ! -e "$install_dir" ] || fail "left behind: $(ls -A "$install_dir" | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "the Start-menu shortcut is left"
  for key in "$uninstall_key" "$classes\\$progid" "$classes\\Applications\\zorvelt-rml.exe"; do
    if key_exists "$key"; then fail "left behind: $key"; fi
  done
  if wine_ reg query "$classes\\.miz\\OpenWithProgids" /v "$progid" /reg:64 >/dev/null 2>&1; then
    fail ".miz's OpenWithProgids still lists $progid"
  fi
  [ "$(cat "$settings_dir/zorvelt-rml.ini")" = "$(printf '[MAIN]\r\nTop=10\r')" ] || fail "the user's settings are gone"
}

version=$(sed -n 's/^project(ZorveltRML VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")

echo "setup-test: .miz belongs to nobody"
install
[ -z "$(reg_value "$classes\\.miz" "")" ] || fail "the setup made itself the default program of .miz"
uninstall
if key_exists "$classes\\.miz"; then fail "the .miz key the setup made is left"; fi

# A key with values but no subkeys is what a careless "delete if empty" removes.
echo "setup-test: another program is the default of .miz"
wine_ reg add "$classes\\.miz" /ve /d Other.Mission /f /reg:64 >/dev/null 2>&1
install
expect_value "$classes\\.miz" "" Other.Mission
uninstall
expect_value "$classes\\.miz" "" Other.Mission

echo "setup-test: another program is also under Open with; the installed programs at work"
wine_ reg add "$classes\\.miz\\OpenWithProgids" /v Other.Mission /d "" /f /reg:64 >/dev/null 2>&1
# Where a 32-bit 7-Zip's set-up writes: the tool must find it there.
wine_ reg add 'HKLM\SOFTWARE\7-Zip' /v Path /t REG_SZ /d "Z:$(printf '%s' "$seven_zip" | tr / '\\')\\" /f \
  /reg:32 >/dev/null 2>&1
install
expect_value "$classes\\.miz" "" Other.Mission

missions=$scratch/missions
mkdir -p "$missions"
# A mission with one active entry, as the archive NAME in the missions folder.
make_mission() {
  printf '%s\r\n' 'mission = ' '{' '    ["requiredModules"] = ' '    {' '        ["A-4E-C"] = "A-4E-C",' \
    '    }, -- end of ["requiredModules"]' '}' >"$missions/mission"
  (cd "$missions" && 7zz a -tzip -- "$1" mission >/dev/null && rm mission)
}
make_mission op.miz
miz_win="Z:$(printf '%s' "$missions/op.miz" | tr / '\\')"
cli='C:\Program Files\Zorvelt RML\zorvelt-rml-cli.exe'
wine_ "$cli" list "$miz_win" >"$scratch/list.txt" 2>"$scratch/list.err" || fail "the installed tool's list failed: $(cat "$scratch/list.err")"
grep -q 'A-4E-C' "$scratch/list.txt" || fail "the installed tool listed no entry: $(cat "$scratch/list.txt")"
wine_ "$cli" remove --all "$miz_win" >"$scratch/remove.txt" 2>&1 || fail "the installed tool's remove failed: $(cat "$scratch/remove.txt")"
(cd "$missions" && 7zz e -so -- op.miz mission) | grep -q -- '--A-4E-C"\] = "A-4E-C",' ||
  fail "the entry was not neutralised"
[ "$(find "$missions" -name 'op.2*' | wc -l)" = 1 ] || fail "no dated backup beside the mission"

if $open_with; then
  # As Explorer does: the "Open with" command with a mission for %1. A .miz
  # with an active entry starts a run, whose first step extracts the mission
  # into the working folder beside it; the dialog that follows waits for a
  # user, so the run ends with the prefix's server.
  # Its folder and name go beyond ASCII (German, Cyrillic, an emoji), as
  # a Windows user's often do: the argument must reach the run unchanged.
  wide_dir="$missions/DCS Missionen Übung"
  mkdir -p "$wide_dir"
  make_mission open.miz
  mv "$missions/open.miz" "$wide_dir/Миссия – Übung 🚀.miz"
  open_win="Z:$(printf '%s' "$wide_dir/Миссия – Übung 🚀.miz" | tr / '\\')"
  command=$(reg_value "$classes\\$progid\\shell\\open\\command" "")
  program=${command%% \"%1\"}
  program=${program//\"/}
  (wine_ "$program" "$open_win" >/dev/null 2>&1 &)
  for _ in $(seq 120); do
    [ -f "$wide_dir/tmp-rml-7z/mission" ] && break
    sleep 0.5
  done
  [ -f "$wide_dir/tmp-rml-7z/mission" ] || fail "the Open with command began no run on the mission"
  # A name encoded twice would have made a folder of its own ("DCS Missionen Ãœbung").
  [ "$(find "$missions" -mindepth 1 -maxdepth 1 -type d | wc -l)" = 1 ] ||
    fail "the run made a folder of its own beside the mission's: $(ls "$missions" | tr '\n' ' ')"

  # While the window runs, neither the setup nor the uninstaller may go on:
  # without a window they end with exit code 3 and change nothing.
  set +e
  wine_ "$setup" /S >/dev/null 2>&1
  status=$?
  set -e
  [ "$status" = 3 ] || fail "the silent setup over a running copy exited with $status, expected 3"
  # The uninstaller hands over to a copy of itself in %TEMP% and returns 0
  # at once (NSIS): that copy must find the program running and stop. A
  # normal uninstall here is done within two seconds.
  wine_ 'C:\Program Files\Zorvelt RML\uninstall.exe' /S >/dev/null 2>&1 || true
  sleep 6
  for f in $files uninstall.exe; do
    [ -f "$install_dir/$f" ] || fail "an uninstall while the program ran removed $f"
  done
  key_exists "$uninstall_key" || fail "an uninstall while the program ran removed its entry"
  wineserver -k
  sleep 1
  start_server
fi

uninstall
expect_value "$classes\\.miz" "" Other.Mission
wine_ reg query "$classes\\.miz\\OpenWithProgids" /v Other.Mission /reg:64 >/dev/null 2>&1 ||
  fail "the other program's Open with entry is gone"
echo "setup-test: passed"
