#!/bin/sh
# A long run of the real program: Tevrin under Xvfb with openbox (and trayer
# when installed), in system-clock mode at a 1-second refresh, for DURATION
# seconds. Every few seconds it samples the program's resident memory and CPU
# time and a picture of its window. Fails when the resident memory grows
# beyond noise, when the program writes anything to standard error or ends
# early, or when the window stops changing (the clock field changes every
# second, so two equal pictures a sampling step apart mean a stuck display).
#   tools/longrun.sh DURATION [BUILD_DIR]     (BUILD_DIR defaults to build/)
# Environment: LONGRUN_STEP (sampling step, s, default 5),
#              LONGRUN_RSS_NOISE_KB (allowed growth, default 1024).
# Leaves its samples and logs in BUILD_DIR/longrun/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DURATION=${1:?usage: $0 DURATION_SECONDS [BUILD_DIR]}
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
STEP=${LONGRUN_STEP:-5}
NOISE_KB=${LONGRUN_RSS_NOISE_KB:-1024}
PROGRAM="$BUILD/app/Tevrin"
OUT="$BUILD/longrun"
RUN="$OUT/run"
. "$ROOT/tools/desktop.sh"

[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build it first)"; exit 1; }
need_tools Xvfb openbox xdotool xwininfo import md5sum
# Warm-up: the first refreshes fill font and glyph caches; memory is compared
# from then on. A tenth of the run, at least 20 s.
WARMUP=$((DURATION / 10))
[ "$WARMUP" -ge 20 ] || WARMUP=20
[ "$DURATION" -gt $((WARMUP + 4 * STEP)) ] || { echo "DURATION too short (at least $((WARMUP + 4 * STEP + 1)) s)"; exit 2; }

prepare_run_folder
# The defaults of a first run, as written: Bangalore, the clock, every second.
write_settings_file

start_desktop
if command -v trayer >/dev/null; then start_tray_host; fi

# A desktop session has a private runtime folder; without one Qt warns.
export XDG_RUNTIME_DIR="$OUT/xdg-runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
start_in_run "$OUT/stdout.log" "$OUT/stderr.log" "$PROGRAM"
TEVRIN=$STARTED
START=$(date +%s)
if ! window=$(find_main_window "$TEVRIN" 300); then
  cat "$OUT/stderr.log"; exit 1
fi
echo "watching the main window $window ($(window_size "$window" | tr ' ' x) pixels)"

TICK=$(getconf CLK_TCK)
# rss_kb and cpu_ticks of the program, from /proc.
sample_proc() {
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$TEVRIN/status")
  cpu=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$TEVRIN/stat")
}

fail=0
echo "# t_s rss_kb cpu_ticks picture" >"$OUT/samples.txt"
previous=""
same=0
pictures=0
changes=0
end=$((START + DURATION))
while :; do
  now=$(date +%s)
  [ "$now" -lt "$end" ] || break
  if ! kill -0 "$TEVRIN" 2>/dev/null; then
    echo "Tevrin ended after $((now - START)) s"; fail=1; break
  fi
  sample_proc || { echo "Tevrin ended after $((now - START)) s"; fail=1; break; }
  picture "$window" rgb:"$OUT/picture.rgb" 2>/dev/null || : >"$OUT/picture.rgb"
  # A picture smaller than the main window means another window is watched
  # (or the window is gone): the changes seen would say nothing.
  bytes=$(wc -c <"$OUT/picture.rgb")
  if [ "$bytes" -lt $((MAIN_WINDOW_MIN_WIDTH * MAIN_WINDOW_MIN_HEIGHT * 3)) ]; then
    echo "the watched window is not the main window: a picture of $bytes bytes (at $((now - START)) s)"
    fail=1; break
  fi
  picture=$(md5sum <"$OUT/picture.rgb" | cut -c1-12)
  echo "$((now - START)) $rss $cpu $picture" >>"$OUT/samples.txt"
  pictures=$((pictures + 1))
  if [ "$picture" = "$previous" ]; then
    same=$((same + 1))
    # One equal pair may be a sampling hiccup; two in a row is a stuck display.
    if [ $same -ge 2 ]; then
      echo "the window did not change for $((2 * STEP)) s (at $((now - START)) s)"; fail=1
    fi
  else
    [ -z "$previous" ] || changes=$((changes + 1))
    same=0
  fi
  previous=$picture
  sleep "$STEP"
done
picture "$window" "$OUT/tevrin-window.png" 2>/dev/null || true
rm -f "$OUT/picture.rgb"
if ! is_main_window "$window"; then
  echo "the watched window $window is no longer the main window"; fail=1
fi

# Figures: memory after the warm-up against memory at the end (medians of
# the first and last five samples after it), CPU over the measured span.
awk -v warm="$WARMUP" '!/^#/ && $1 >= warm' "$OUT/samples.txt" >"$OUT/measured.txt"
n=$(wc -l <"$OUT/measured.txt")
if [ "$n" -lt 4 ]; then
  echo "too few samples after the warm-up"; fail=1
else
  k=5; [ "$n" -ge 10 ] || k=$((n / 2))
  median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
  first=$(head -n "$k" "$OUT/measured.txt" | cut -d' ' -f2 | median)
  last=$(tail -n "$k" "$OUT/measured.txt" | cut -d' ' -f2 | median)
  max=$(cut -d' ' -f2 "$OUT/measured.txt" | sort -n | tail -n 1)
  set -- $(head -n 1 "$OUT/measured.txt")
  t0=$1 c0=$3
  set -- $(tail -n 1 "$OUT/measured.txt")
  span=$(($1 - t0)) ticks=$(($3 - c0))
  growth=$((last - first))
  echo "samples after warm-up: $n over $span s; window changes seen: $changes of $((pictures - 1))"
  echo "resident memory: $first kB after warm-up, $last kB at the end, max $max kB, growth $growth kB" \
    "($(awk -v g="$growth" -v s="$span" 'BEGIN { printf "%.0f", (s > 0 ? g * 3600 / s : 0) }') kB/hour)"
  awk -v t="$ticks" -v hz="$TICK" -v s="$span" \
    'BEGIN { printf "CPU: %.2f s over %d s = %.3f %%\n", t / hz, s, (s > 0 ? 100 * t / hz / s : 0) }'
  if [ "$growth" -gt "$NOISE_KB" ]; then
    echo "resident memory grew by $growth kB (noise allowance $NOISE_KB kB)"; fail=1
  fi
fi

# End the program as a user would with Esc (ends without saving).
if kill -0 "$TEVRIN" 2>/dev/null; then
  ended=0
  end_with_escape "$window" "$TEVRIN" 50 && ended=1
  kill "$TEVRIN" 2>/dev/null || true
  status=0
  wait "$TEVRIN" || status=$?
  if [ "$status" -ge 128 ] && [ $ended -eq 1 ]; then echo "Tevrin died with signal $((status - 128))"; fail=1; fi
fi
if [ -s "$OUT/stderr.log" ]; then
  echo "Tevrin wrote to standard error:"; head -n 20 "$OUT/stderr.log"; fail=1
fi

if [ $fail -eq 0 ]; then
  echo "long run passed: $DURATION s, samples in $OUT/samples.txt"
else
  echo "long run FAILED: samples in $OUT/samples.txt"
fi
exit $fail
