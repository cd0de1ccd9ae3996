#!/usr/bin/env bash
# Builds the desktop program (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/setup-7zip.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZRML_BUILD_TESTS=OFF -DZRML_BUILD_BENCH=OFF >/dev/null
# The first build takes a minute or so: its progress shows, later ones are quick.
echo "zorvelt-rml: building build/release/ui/qt/app/zorvelt-rml ..."
cmake --build build/release --target zorvelt-rml -j "$jobs"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "zorvelt-rml: no display found: start it from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
exec build/release/ui/qt/app/zorvelt-rml
