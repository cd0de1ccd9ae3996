#!/usr/bin/env bash
# The include check on a small tree of its own: arrows pointing up and a
# toolkit header in desktop/ are caught, the allowed arrows are not.
#   tests/desktop/check-includes-test.sh <scripts/check-includes.py>
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs" "$tree/desktop" "$tree/ui/qt/main" "$tree/text"
cat >"$tree/docs/ARCHITECTURE.md" <<'TABLE'
| folder | uses |
|---|---|
| `ui/qt/main` | `desktop`, `text` |
| `desktop` | `text` |
| `text` | nothing |
TABLE
printf '#include "desktop/MainPresenter.h"\n#include "text/Paths.h"\n#include <QWidget>\n' >"$tree/ui/qt/main/uMainRML.cpp"
printf '#include "desktop/MainView.h"\n#include "text/Paths.h"\n' >"$tree/desktop/MainPresenter.cpp"
printf '#include <string>\n' >"$tree/text/Paths.h"
python3 "$check" "$tree" || { echo "allowed includes were refused"; exit 1; }

printf '#include "ui/qt/main/uMainRML.h"\n' >"$tree/desktop/Bad.h"
printf '#include "desktop/MainView.h"\n' >"$tree/text/Worse.cpp"
printf '#include <string>\n#include <QWidget>\n' >"$tree/desktop/Toolkit.cpp"
printf '#include <windows.h>\n' >"$tree/desktop/Windows.cpp"
if out=$(python3 "$check" "$tree"); then
  echo "an arrow up was not caught"; exit 1
fi
grep -q 'desktop/Bad.h: includes "ui/qt/main/uMainRML.h", but desktop may not use ui/qt/main' <<<"$out"
grep -q 'text/Worse.cpp: includes "desktop/MainView.h", but text may not use desktop' <<<"$out"
grep -q 'desktop/Toolkit.cpp: includes <QWidget>, but desktop is free of any toolkit' <<<"$out"
grep -q 'desktop/Windows.cpp: includes <windows.h>, but desktop is free of any toolkit' <<<"$out"
echo "check-includes: every fault caught"
