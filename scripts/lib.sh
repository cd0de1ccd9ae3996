# What the scripts share; sourced, never run:  . scripts/lib.sh
# (from a script anywhere in the tree: . "$(dirname "$0")/<up>/scripts/lib.sh").

zrml_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The builds' job count: one a core, at most four (the machines are shared).
zrml_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  [ "$n" -gt 4 ] && n=4
  echo "$n"
}

# A Linux path as Windows programs under Wine see it: Z: and backslashes.
zrml_winpath() {
  local p="Z:$(realpath -m "$1")"
  echo "${p//\//\\}"
}

# zrml_wine_start <prefix>: the Wine prefix for the Wine programs that follow,
# with one server for all of them, started before any program: a server that
# a test started would hold that test's output open, and ctest would wait for
# it. End it with zrml_wine_stop (in the caller's EXIT trap). A server that
# already runs on the prefix (another script's, or one left over) is used as
# it is, and zrml_wine_stop leaves it running.
zrml_wine_reused=false
zrml_wine_start() {
  export WINEPREFIX
  WINEPREFIX=$(realpath -m "$1")
  export WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  local status=0
  wineserver -p </dev/null >/dev/null 2>&1 || status=$?
  case $status in
  0) zrml_wine_reused=false ;;
  2)
    # wineserver's answer when one already serves the prefix.
    zrml_wine_reused=true
    echo "$(basename "$0"): a Wine server already runs on $WINEPREFIX: using it (it stays running)" >&2
    ;;
  *)
    echo "$(basename "$0"): wineserver could not start on $WINEPREFIX (exit status $status)" >&2
    return 1
    ;;
  esac
}

# Ends the server of this script's prefix only, and only one it started.
zrml_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && ! $zrml_wine_reused; then
    wineserver -k 2>/dev/null || true
  fi
}

# zrml_wine_7zip_key <prefix> <folder of 7z.exe>: where 7-Zip is, as its
# set-up writes it: HKLM\SOFTWARE\7-Zip, value Path (the folder with a
# trailing backslash), in the 64-bit view. Makes the prefix on first use.
zrml_wine_7zip_key() {
  "$zrml_root/scripts/wine-run.sh" "$1" reg add 'HKLM\SOFTWARE\7-Zip' /v Path /t REG_SZ \
    /d "$(zrml_winpath "$2")\\" /f /reg:64 >/dev/null 2>&1
}

# zrml_xvfb_start [log file]: a private X server on a display it picks itself
# (-displayfd), so that runs side by side never collide. Exports DISPLAY and
# sets zrml_xvfb_pid, for the caller to end it. Fails when it does not start.
zrml_xvfb_start() {
  local log=${1:-/dev/null} pipe number
  pipe=$(mktemp -u "${TMPDIR:-/tmp}/zrml-display.XXXXXX")
  mkfifo "$pipe"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$pipe" >"$log" 2>&1 &
  zrml_xvfb_pid=$!
  if ! read -r -t 20 number <"$pipe"; then
    rm -f "$pipe"
    kill "$zrml_xvfb_pid" 2>/dev/null || true
    echo "Xvfb did not start" >&2
    [ "$log" != /dev/null ] && cat "$log" >&2
    return 1
  fi
  rm -f "$pipe"
  export DISPLAY=":$number"
}
