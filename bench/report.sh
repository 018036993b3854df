#!/bin/sh
# One benchmark report: builds the benchmarks and runs each once, printing
# every figure with its baseline from the same run.
#   bench/report.sh [BUILD_DIR]      (default build/)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
cmake -S "$ROOT" -B "$BUILD" >/dev/null
# At most 4 build jobs, however many processors: the build's memory grows
# with the jobs.
JOBS=$(nproc)
if [ "$JOBS" -gt 4 ]; then JOBS=4; fi
cmake --build "$BUILD" -j"$JOBS" --target bench_calculation bench_elements bench_calendar \
  bench_atlas bench_placelist bench_app bench_throughput atlas >/dev/null
status=0
run() {  # run TITLE EXECUTABLE [ARGS]
  title=$1; shift
  echo "== $title"
  if [ -x "$1" ]; then "$@" || { echo "(failed: $?)"; status=1; }
  else echo "(not built: $1)"; status=1; fi
  echo
}
run "refresh against its bare Swiss Ephemeris calls; polar places; cold day" \
  "$BUILD/bench/bench_calculation"
run "end-time getters, cold against warm" "$BUILD/bench/bench_elements"
run "cold preparation against a warm refresh" "$BUILD/bench/bench_calendar"
run "place search against a bare libmdb scan" "$BUILD/bench/bench_atlas"
run "place list: query against the whole Search click" "$BUILD/bench/bench_placelist"
run "start-up, warm refresh, idle CPU, memory" "$BUILD/bench/bench_app"
run "batch throughput" "$BUILD/bench/bench_throughput"
exit $status
