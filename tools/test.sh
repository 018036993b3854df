#!/bin/sh
# Builds everything and runs every test.
#   tools/test.sh            normal build in build/
#   tools/test.sh --sanitize AddressSanitizer + UBSan build in build-asan/
# Both build with warnings as errors: the tree is kept warning-free.
set -eu
cd "$(dirname "$0")/.."
BUILD=build
EXTRA="-DTEVRIN_WERROR=ON"
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-asan
  EXTRA="$EXTRA -DTEVRIN_SANITIZE=ON"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S . -B "$BUILD" $EXTRA >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
