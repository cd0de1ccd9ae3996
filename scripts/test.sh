#!/usr/bin/env bash
# Builds everything (installing what is missing), checks the formatting and
# runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer; builds the fuzz targets with
# Clang and runs each briefly. Then cross-builds everything but the Qt window
# for Windows and tests it under Wine with the Windows 7-Zip, and installs and
# uninstalls the setup program made from that build (scripts/test-windows.sh),
# and gives the Debian package its trial
# (packaging/linux/trial.sh: build, validate, install, use, purge; 7-Zip stays
# findable throughout).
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
  cmake -S . -B "build/$variant" -DCMAKE_BUILD_TYPE=Debug -DZRML_WERROR=ON "${extra[@]}" >/dev/null
  cmake --build "build/$variant" -j "$jobs" 2>&1 | grep -E "error|warning:" || true
  cmake --build "build/$variant" -j "$jobs" >/dev/null
  (cd "build/$variant" && ctest --output-on-failure -j "$jobs")
done
echo "== fuzz targets (clang + libFuzzer, ASan/UBSan), a fixed number of inputs each"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DZRML_BUILD_FUZZ=ON \
  -DZRML_BUILD_GUI=OFF -DZRML_BUILD_TESTS=OFF -DZRML_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" >/dev/null
(cd build/fuzz && ctest --output-on-failure -j "$jobs")
echo "== Windows: cross build, tests under Wine with the Windows 7-Zip, comparison with Linux"
bash scripts/test-windows.sh build/debug
echo "== Debian package: build, validation, install, use, purge"
bash packaging/linux/trial.sh build/debug/cli/zorvelt-rml-cli
echo "== all tests passed"
