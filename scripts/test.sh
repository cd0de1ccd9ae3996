#!/usr/bin/env bash
# Builds everything (installing what is missing), checks the formatting and
# runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Then cross-builds the
# UI-free part for Windows, so that its Win32 layer keeps compiling.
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
echo "== cross build of the UI-free part for Windows (mingw-w64)"
cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build/win64 -j "$jobs" --target zrml_run zrml_settings zrml_verinfo zrml_cli >/dev/null
echo "== all tests passed"
