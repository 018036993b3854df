#!/bin/sh
# Two runs of Tevrin on a real X desktop (Xvfb, openbox, trayer), each ended
# with the close box (the window manager's close, Alt+F4), which saves the
# settings. The City of the hand-written settings file holds a leading
# U+FEFF and a carriage return, spelt as character references: the first run
# reads exactly that, the second run reads it back from the first run's save,
# and the second save writes the same file as the first.
#   xvfb_close_box.sh BUILD_DIR PROBE_EXECUTABLE
set -eu
BUILD=$(cd "$1" && pwd)
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb-close-box"
RUN="$OUT/run"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb openbox trayer xdotool xwininfo
prepare_run_folder
write_settings_file UserDate=2024-05-07 UseUserDateTime=1
sed -i 's|<City>[^<]*</City>|<City>\&#xFEFF;Pune\&#13;East</City>|' "$RUN/Tevrin.settings"
grep -q '<City>&#xFEFF;Pune&#13;East</City>' "$RUN/Tevrin.settings" ||
  { echo "could not write the City into the settings file"; exit 1; }
cp "$RUN/Tevrin.settings" "$OUT/settings.hand"
# U+FEFF in UTF-8, "Pune", CR, "East", as the probe escapes the bytes.
CITY='\xEF\xBB\xBFPune\x0DEast'

start_desktop
start_tray_host
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$ROOT/tests/app/lsan-desktop.supp"

fail=0
# run N: starts Tevrin, checks the City it read, ends it with the close box
# and keeps the file it saved as OUT/settings.N.
run() {
  report="$OUT/probe.$1.txt" log="$OUT/tevrin.$1.log"
  start_in_run "$log" "$log" "$PROBE" "$report"
  pid=$STARTED
  if ! wait_until 300 "run $1: the window never came up" test -f "$report"; then
    cat "$log"; fail=1; return
  fi
  city=$(sed -n 's/^setting City=//p' "$report")
  [ "$city" = "$CITY" ] || { echo "run $1 read the City '$city', expected '$CITY'"; fail=1; }
  window=$(sed -n 's/^window //p' "$report")
  wait_until 50 "run $1: window $window is not the managed main window" is_main_window "$window" || fail=1
  activate_window "$window"
  xdotool key alt+F4
  if ! wait_until 100 "run $1: the close box did not end Tevrin" process_ended "$pid"; then
    kill "$pid" 2>/dev/null || true; fail=1
  fi
  status=0
  wait "$pid" || status=$?
  forget_started "$pid"
  [ "$status" -eq 0 ] || { echo "run $1 ended with status $status"; fail=1; }
  if grep -q "Sanitizer" "$log"; then
    echo "run $1: sanitizer report:"; grep -A 20 "Sanitizer" "$log" | head -n 40; fail=1
  fi
  cp "$RUN/Tevrin.settings" "$OUT/settings.$1"
}

run 1
cmp -s "$OUT/settings.hand" "$OUT/settings.1" && { echo "the close box of run 1 saved nothing new"; fail=1; }
run 2
cmp -s "$OUT/settings.1" "$OUT/settings.2" || { echo "run 2 saved another file than run 1:"; cat "$OUT/settings.2"; echo; fail=1; }

[ $fail -eq 0 ] && echo "xvfb close box test passed"
exit $fail
