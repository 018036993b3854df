#!/bin/sh
# Tevrin on a real X desktop: Xvfb, openbox as window manager and trayer as
# tray host. Starts the probe build of the program in a working folder
# prepared like the README's run folder, in fixed-date mode (Bangalore,
# 2024-05-07 06:00:00, Lahiri), and checks what the window shows, that the
# tray icon sits in the tray host, and that Esc ends the program without
# writing the settings. Leaves BUILD/xvfb/tevrin-window.png.
#   xvfb_window.sh BUILD_DIR PROBE_EXECUTABLE
set -eu
BUILD=$(cd "$1" && pwd)
PROBE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb"
RUN="$OUT/run"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb openbox trayer xdotool xwininfo import
prepare_run_folder
write_settings_file UserDate=2024-05-07 UseUserDateTime=1
cp "$RUN/Tevrin.settings" "$OUT/settings.before"

start_desktop
start_tray_host

# Esc releases what the program holds, so a sanitizer build reports no leak.
# The one leak left is libdbus's, from Qt's attempt to reach a session bus
# that this private desktop does not have: not the program's to release.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$ROOT/tests/app/lsan-desktop.supp"
start_in_run "$OUT/tevrin.log" "$OUT/tevrin.log" "$PROBE" "$OUT/probe.txt"
TEVRIN=$STARTED
i=0
until [ -f "$OUT/probe.txt" ]; do
  i=$((i + 1)); [ $i -lt 300 ] || { echo "the window never came up"; cat "$OUT/tevrin.log"; exit 1; }
  kill -0 "$TEVRIN" 2>/dev/null || { echo "Tevrin ended early"; cat "$OUT/tevrin.log"; exit 1; }
  sleep 0.1
done

fail=0
expect() {  # expect NAME TEXT: the field of that name (its label's text) shows TEXT
  grep -q "^field $1=" "$OUT/probe.txt" || { echo "no field named '$1'"; fail=1; return; }
  text=$(sed -n "s/^field $1=//p" "$OUT/probe.txt" | head -n 1)
  if [ "$text" != "$2" ]; then
    echo "field $1: expected '$2', got '$text'"; fail=1
  fi
}
expect "Date" "07-May-2024"
expect "Standard Time" "06:00:00"
expect "Ayanamsha" "24° 11' 50\""
expect "Weekday" "Tuesday"
expect "Vaaram" "Monday"
expect "Sun Rise" "06:00:30"
expect "Tidhi" "Kr Chaturdasi (Ve) till 11:41:43"
expect "Sun" "22° Ar 45'39\"   Bharani  3P"

window=$(sed -n 's/^window //p' "$OUT/probe.txt")
# The probe names its main window; make sure it is the one on screen and not
# the tray icon's window, which bears the same title and class.
if ! wait_until 50 "window $window is not a managed main window ($(window_size "$window" | tr ' ' x) pixels)" \
    is_main_window "$window"; then
  fail=1
fi
set -- $(sed -n 's/^tray //p' "$OUT/probe.txt")
if [ "$1" != 1 ] || [ "$2" != 1 ]; then
  echo "tray icon: available=$1 visible=$2"; fail=1
fi
# Embedded: the icon's window (named after the program) lies inside the
# tray host's window.
tray_host=$(tray_host_window)
tray_holds_icon() {
  xwininfo -tree -id "$tray_host" | grep -q "\"Tevrin\": (\"$(basename "$PROBE")\""
}
if [ -z "$tray_host" ]; then
  echo "no tray host window"; fail=1
elif ! wait_until 50 "the tray host does not hold Tevrin's icon" tray_holds_icon; then
  fail=1
fi
# The tray icon's window bears the main window's title and class; the
# desktop scripts' lookup must tell the two apart, never pick by order.
if [ -n "$tray_host" ]; then
  icon=$(xwininfo -tree -id "$tray_host" |
    awk -v name="\"Tevrin\": (\"$(basename "$PROBE")\"" 'index($0, name) { print $1; exit }')
  if [ -n "$icon" ] && is_main_window "$icon"; then
    echo "the tray icon's window $icon passes for the main window"; fail=1
  fi
fi
if found=$(find_main_window "$TEVRIN" 50); then
  [ "$((found))" -eq "$((window))" ] || { echo "find_main_window found $found, the probe names $window"; fail=1; }
else
  fail=1
fi
xwininfo -root -tree >"$OUT/tree.txt"
xprop -id "$window" >"$OUT/xprop.txt" 2>&1 || true

picture "$window" "$OUT/tevrin-window.png"
picture root "$OUT/desktop.png"
[ -s "$OUT/tevrin-window.png" ] || { echo "no screenshot"; fail=1; }

# Esc ends the program at once and writes nothing.
end_with_escape "$window" "$TEVRIN" 100 || { echo "Esc did not end Tevrin"; fail=1; kill "$TEVRIN" 2>/dev/null; }
status=0
wait "$TEVRIN" || status=$?
if [ "$status" -ge 128 ]; then
  echo "Tevrin died with signal $((status - 128))"; fail=1
elif [ "$status" -ne 0 ]; then
  echo "Tevrin ended with status $status"; fail=1
fi
if grep -q "Sanitizer" "$OUT/tevrin.log"; then
  echo "sanitizer report:"; grep -A 20 "Sanitizer" "$OUT/tevrin.log" | head -n 40; fail=1
fi
if ! cmp -s "$OUT/settings.before" "$RUN/Tevrin.settings"; then
  echo "the settings file changed"; fail=1
fi

[ $fail -eq 0 ] && echo "xvfb window test passed: $OUT/tevrin-window.png"
exit $fail
