#!/bin/bash
# Where the main window opens on a real X desktop (Xvfb, the window manager,
# trayer): at 1280x800 and 1280x1024, where it fits, and on screens smaller
# than it, at 800x600 and at 1280x800 with QT_FONT_DPI=192 (the window twice
# its size). In a direction where the window manager's frame fits the work
# area it is centred there: the space before it and after it differ by at
# most a pixel. Where it does not fit it starts at the work area's edge and
# extends to the right or below, so that the title bar and the "More" menu
# can be reached. Ends each run with Esc. Logs go to BUILD/xvfb-screen/<run>.
#   xvfb_screen.sh BUILD_DIR PROBE_EXECUTABLE
set -u
BUILD=$(cd "$1" && pwd)
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/desktop.sh"

need_tools Xvfb openbox trayer xdotool xwininfo xprop import
unset DBUS_SESSION_BUS_ADDRESS
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$ROOT/tests/app/lsan-desktop.supp"

FAILS=0
fail() { echo "FAIL ($RUN_NAME): $*"; FAILS=$((FAILS + 1)); }

# frame_placed ID: the frame and the work area are known, and the frame lies
# as the header says.
frame_placed() {
  local fx fy ax ay aw ah w h
  read -r fx fy <<<"$(frame_corner "$1")" || return 1
  [ -n "$fx" ] || return 1
  read -r ax ay aw ah <<<"$(work_area)"
  [ -n "$ah" ] || { PLACED="no work area"; return 1; }
  read -r w h <<<"$(frame_size "$1")"
  PLACED="frame at $fx,$fy size ${w}x$h, work area $ax,$ay ${aw}x$ah:"
  PLACED="$PLACED $((fx - ax)) left of it, $((ax + aw - fx - w)) right, $((fy - ay)) above, $((ay + ah - fy - h)) below"
  placed_on_axis "$fx" "$w" "$ax" "$aw" && placed_on_axis "$fy" "$h" "$ay" "$ah"
}
# placed_on_axis START SIZE AREA_START AREA_SIZE: a frame that fits lies
# inside with equal space before and after it (to a pixel); a larger one
# starts at the area's edge.
placed_on_axis() {
  local before=$(($1 - $3)) after=$(($3 + $4 - $1 - $2))
  if [ "$2" -gt "$4" ]; then
    [ "$before" -eq 0 ]
  else
    [ "$before" -ge 0 ] && [ "$after" -ge 0 ] && [ $((before - after)) -le 1 ] && [ $((after - before)) -le 1 ]
  fi
}
# frame_size ID: "WIDTH HEIGHT" of the window with its frame.
frame_size() {
  local w h l r t b
  read -r w h <<<"$(window_size "$1")"
  read -r l r t b <<<"$(frame_extents "$1")"
  echo $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}

# screen_run NAME WIDTHxHEIGHT [VAR=value...]: one run of the probe on a
# desktop of that size, with the environment given.
screen_run() {
  RUN_NAME=$1
  local size=$2
  shift 2
  OUT="$BUILD/xvfb-screen/$RUN_NAME"
  RUN="$OUT/run"
  prepare_run_folder
  write_settings_file UserDate=2024-05-07 UseUserDateTime=1
  start_desktop "$size"
  start_tray_host
  start_in_run "$OUT/tevrin.log" "$OUT/tevrin.log" env "$@" "$PROBE" "$OUT/probe.txt"
  local tevrin=$STARTED window=""
  if wait_until 300 "" test -s "$OUT/probe.txt"; then
    window=$(sed -n 's/^window //p' "$OUT/probe.txt")
  fi
  if [ -z "$window" ]; then
    fail "the window never came up"
    cat "$OUT/tevrin.log"
  else
    PLACED="no frame"
    wait_until 50 "" frame_placed "$window" || fail "$PLACED"
    echo "-- $RUN_NAME: $PLACED"
    picture root "$OUT/desktop.png"
    end_with_escape "$window" "$tevrin" 100 || fail "Esc did not end Tevrin"
  fi
  end_started
  PIDS=""
}

screen_run 1280x800 1280x800
screen_run 1280x1024 1280x1024
screen_run 800x600 800x600
screen_run 1280x800-dpi192 1280x800 QT_FONT_DPI=192

if [ "$FAILS" -eq 0 ]; then
  echo "xvfb screen test passed: pictures in $BUILD/xvfb-screen"
  exit 0
fi
echo "xvfb screen test: $FAILS failure(s)"
exit 1
