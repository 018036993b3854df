#!/bin/sh
# Builds everything and runs every test.
#   tools/test.sh            normal build in build/
#   tools/test.sh --sanitize AddressSanitizer + UBSan build in build-asan/
set -eu
cd "$(dirname "$0")/.."
BUILD=build
EXTRA=""
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-asan
  EXTRA="-DTEVRIN_SANITIZE=ON"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S . -B "$BUILD" $EXTRA >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
