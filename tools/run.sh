#!/bin/sh
# Builds everything and starts Tevrin in build/run, its working folder: the
# settings file "Tevrin.settings" is written there, "ephe" points at Debian's
# Swiss Ephemeris files and "Atlas/Locations.mdb" is the atlas of the build.
#   tools/run.sh                   set up, build, prepare build/run, start
#   tools/run.sh --prepare DIR     only prepare DIR as a working folder
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build"

prepare() {
  mkdir -p "$1/Atlas"
  ephe=$(pkg-config --variable=ephedir swe)
  [ -e "$1/ephe" ] || [ -L "$1/ephe" ] || ln -s "$ephe" "$1/ephe"
  if [ -f "$BUILD/Atlas/Locations.mdb" ]; then
    cp -p "$BUILD/Atlas/Locations.mdb" "$1/Atlas/Locations.mdb"
  fi
}

if [ "${1:-}" = "--prepare" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --prepare DIR" >&2; exit 2; }
  prepare "$2"
  exit 0
fi

"$ROOT/tools/setup.sh"
cmake -S "$ROOT" -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
prepare "$BUILD/run"
cd "$BUILD/run"
exec "$BUILD/app/Tevrin"
