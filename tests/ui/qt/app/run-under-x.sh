#!/usr/bin/env bash
# Runs a test program on a private X server with a window manager, as a user
# meets the program: Xvfb on a free display, openbox, and xdotool for real
# key presses, clicks and drags. Exits 77 (skipped) when one of them is missing.
set -euo pipefail
. "$(dirname "$0")/../../../../scripts/lib.sh"
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

zrml_xvfb_start "$scratch/xvfb.log" || exit 1
xvfb_pid=$zrml_xvfb_pid

HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

export QT_QPA_PLATFORM=xcb
# Ends before ctest's own time limit, so that the server and the window
# manager are always stopped here.
timeout 240 "$@"
