#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   scripts/wine-run.sh <prefix folder> <program.exe> [arguments...]
# The prefix is made on first use (wineboot -i, a few seconds), once even when
# several runs start together. Wine's own messages are silenced, and Wine's
# Mono and Gecko installers are never offered. The build uses this as its
# CMAKE_CROSSCOMPILING_EMULATOR, so the home folder's ~/.wine is never touched.
# wineboot starts Wine's services, which outlive it (and may be kept alive by a
# persistent wineserver): it runs with the lock's descriptor closed, or those
# services would hold the lock and every later run would wait for ever.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# Wine's own copies of the compiler's DLLs (or any copy on its search path)
# are off, so that a program needing one fails to start here as it would on
# Windows. zlib1.dll cannot be switched off: Wine's own user32.dll needs it;
# tests/windows/check_imports.py catches a program that imports it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;libstdc++-6,libgcc_s_seh-1,libwinpthread-1=d"
if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      wineboot -i >/dev/null 2>&1 9>&-
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
