#!/usr/bin/env bash
# Builds the desktop program (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
bash scripts/deps.sh
bash scripts/setup-7zip.sh
jobs=$(zrml_jobs)
cmake --preset release >/dev/null
# The first build takes a minute or so: its progress shows, later ones are quick.
echo "zorvelt-rml: building build/release/ui/qt/app/zorvelt-rml ..."
cmake --build --preset release --target zorvelt-rml -j "$jobs"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "zorvelt-rml: no display found: start it from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
exec build/release/ui/qt/app/zorvelt-rml
