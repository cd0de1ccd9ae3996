#!/usr/bin/env bash
# Builds everything (installing what is missing), checks the formatting and
# runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Then cross-builds
# everything but the Qt window for Windows and tests it under Wine
# (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/setup-7zip.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

echo "== format check"
bash scripts/format.sh --check

for variant in debug asan; do
  echo "== build and test: $variant"
  extra=()
  [ "$variant" = asan ] && extra=(-DZRML_SANITIZE=ON -DZRML_BUILD_BENCH=OFF)
  cmake -S . -B "build/$variant" -DCMAKE_BUILD_TYPE=Debug "${extra[@]}" >/dev/null
  cmake --build "build/$variant" -j "$jobs" 2>&1 | grep -E "error|warning:" || true
  cmake --build "build/$variant" -j "$jobs" >/dev/null
  (cd "build/$variant" && ctest --output-on-failure -j "$jobs")
done
echo "== Windows: cross build, tests under Wine with the Windows 7-Zip, comparison with Linux"
bash scripts/test-windows.sh build/debug
echo "== all tests passed"
