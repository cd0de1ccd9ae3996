#!/usr/bin/env bash
# Eight runs started together on a fresh prefix whose wineserver stays up:
# the first makes the prefix, the others wait for it, and none may wait for a
# lock that Wine's services kept. Fails when they are not all done in time.
#   tests/windows/wine-lock-test.sh <scratch folder>
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(realpath -m "$1")
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/wine
export WINEPREFIX=$prefix WINEDEBUG=-all
mkdir -p "$prefix"
wineserver -p </dev/null >/dev/null 2>&1
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
pids=()
for i in 1 2 3 4 5 6 7 8; do
  scripts/wine-run.sh "$prefix" cmd /c "echo run$i" </dev/null >"$scratch/out$i" 2>&1 &
  pids+=($!)
done
# Wait at most 90 s in all, then name the runs still waiting.
for _ in $(seq 180); do
  running=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
  [ "$running" -eq 0 ] && break
  sleep 0.5
done
failed=0
for i in "${!pids[@]}"; do
  pid=${pids[$i]}
  if kill -0 "$pid" 2>/dev/null; then
    echo "wine-lock-test: run $((i + 1)) still waiting after 90 s" >&2
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    failed=1
  elif ! wait "$pid" || ! grep -q "run$((i + 1))" "$scratch/out$((i + 1))"; then
    echo "wine-lock-test: run $((i + 1)) failed" >&2
    failed=1
  fi
done
# A script started while this server runs (package-windows.sh, say) uses it
# and leaves it running: wineserver -p then answers 2, "already running".
if ! (. scripts/lib.sh && zrml_wine_start "$prefix" 2>/dev/null && zrml_wine_stop); then
  echo "wine-lock-test: a script's start on a prefix whose server runs failed" >&2
  failed=1
fi
status=0
wineserver -p </dev/null >/dev/null 2>&1 || status=$?
if [ "$status" != 2 ]; then
  echo "wine-lock-test: a script that only used the running server ended it" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "wine-lock-test: 8 runs on a fresh prefix, none waited on the lock"
exit "$failed"
