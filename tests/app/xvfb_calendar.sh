#!/bin/bash
# The calendar of the date and time dialog on a real X desktop (Xvfb, the
# window manager TEVRIN_WM names, trayer), opened from the menu bar and
# driven with plain xdotool (XTest). The commands probe reports the dialog's
# state (the page and the day selected, the year box, the focus) to a file;
# what OK stored is read from Tevrin.settings. Steps:
#   31 January 2027, PageDown selects 28 February, PageUp 31 January again,
#   and Enter stores 31 January; so do a notch of the wheel over the grid
#   down (28 February) and one up; PageDown twice then stores 31 March;
#   from 7 May 2024 the year box takes 2027 on Enter and gives the keys back
#   to the day grid: Right selects 8 May 2027, which Enter stores with the
#   time as it was.
# Pictures and logs go to BUILD/xvfb-calendar.
#   xvfb_calendar.sh BUILD_DIR PROBE_EXECUTABLE (tevrin_commands_probe)
set -u
BUILD=$(cd "$1" && pwd)
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb-calendar"
RUN="$OUT/run"
STATE="$OUT/state.txt"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb "${TEVRIN_WM:-openbox}" trayer xdotool xwininfo xprop import
prepare_run_folder
unset DBUS_SESSION_BUS_ADDRESS
start_desktop
start_tray_host
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$ROOT/tests/app/lsan-desktop.supp"
M="" W="" TEVRIN=""

FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
note() { echo "-- $*"; }

# The probe's report: see xvfb_commands_probe.cpp for its lines.
st() { cat "$STATE" 2>/dev/null; }
has() { st | grep -q -- "$1"; }
lacks() { ! has "$1"; }
wait_has() { wait_until "${2:-50}" "" has "$1"; }
wait_not() { wait_until "${2:-50}" "" lacks "$1"; }
calendar() { st | sed -n 's/^calendar //p' | head -n 1; }
focus() { st | sed -n 's/^focus //p' | head -n 1; }
in_day_grid() { [ "$(focus)" = qt_calendar_calendarview ]; }
# The middle of a rectangle the probe reports: place KIND NAME, where the
# line is "KIND NAME X Y W H" (the menu bar's "More", a menu item, a part
# of the calendar).
place() {
  st | awk -v k="$1" -v n="$2" '$1 == k && $2 == n { print int($3 + $5 / 2), int($4 + $6 / 2); exit }'
}
click_at() {  # click_at "X Y"
  [ -n "$1" ] || { fail "nothing to click"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --sync $1 click 1
}
# move_in_dialog PART: the pointer to the middle of a part of the calendar,
# placed from the dialog's own window: under icewm the dialog is not where
# the program believes (a title bar higher), so the global places it
# reports miss. click_in_dialog PART: and a click there.
move_in_dialog() {
  local at origin
  at=$(place calpart "$1")
  origin=$(st | sed -n 's/^origin //p' | head -n 1)
  if [ -z "$at" ] || [ -z "$origin" ]; then fail "the probe reports no place of $1"; return 1; fi
  # shellcheck disable=SC2086
  set -- $at $origin
  xdotool mousemove --window "$M" --sync $(($1 - $3)) $(($2 - $4))
}
click_in_dialog() { move_in_dialog "$1" && xdotool click 1; }
stored() { grep -o "<$1>[^<]*" "$RUN/Tevrin.settings" | sed 's/^<[^>]*>//'; }

# start_tevrin SETTING=VALUE...: the probe on a settings file with those
# settings, its main window on screen and active (in W).
start_tevrin() {
  write_settings_file "$@"
  rm -f "$STATE"
  start_in_run "$OUT/tevrin.log" "$OUT/tevrin.log" "$PROBE" "$STATE"
  TEVRIN=$STARTED
  wait_has "visible 1" 100 || { fail "the window never came up"; return 1; }
  W=$(st | sed -n 's/^window \([0-9]*\) .*/\1/p')
  wait_until 100 "window $W is not a managed main window" is_main_window "$W" || return 1
  activate_window "$W"
  DATE_TIME=$(st | sed -n 's/^id ID_DATE_TIME_OPTIONS //p')
  [ -n "$DATE_TIME" ] || { fail "the probe names no ID_DATE_TIME_OPTIONS"; return 1; }
}
# end_tevrin: Esc ends the program without writing.
end_tevrin() {
  end_with_escape "$W" "$TEVRIN" 50 || { fail "Esc did not end the program"; kill "$TEVRIN"; }
  wait "$TEVRIN" 2>/dev/null
  forget_started "$TEVRIN"
}

# open_date_time: the menu bar's "Date & Time Options", on screen and
# active, its window in M.
open_date_time() {
  click_at "$(place menubar More)" || return 1
  wait_has "^menu $DATE_TIME " 100 || { fail "the More menu did not open"; return 1; }
  click_at "$(place menu "$DATE_TIME")" || return 1
  wait_has "^modal .* Date & Time Options$" 30 || { fail "the date and time dialog did not open"; return 1; }
  M=$(st | sed -n 's/^modal \([0-9]*\) .*/\1/p')
  wait_until 50 "dialog $M is not on screen" is_viewable "$M" || return 1
  activate_window "$M"
}
# close_dialog: Esc, where a step failed with the dialog still open.
close_dialog() {
  if has "^modal "; then
    activate_window "$M"
    xdotool key Escape
    wait_not "^modal " 30 || fail "Esc did not end the date and time dialog"
  fi
}
# to_day_grid: Tab until the day grid has the focus (the dialog opens with
# it on its first control); a click there would pick a day.
to_day_grid() {
  for _ in 1 2 3 4 5 6 7 8; do
    in_day_grid && return 0
    xdotool key Tab
    wait_until 10 "" in_day_grid && return 0
  done
  fail "Tab never reached the day grid (focus on $(focus))"
  return 1
}
# selects DAY WHAT: the calendar shows the page of DAY (its year: the probe
# reports no month) with DAY selected and the year box closed.
selects() {
  wait_has "^calendar ${1%%-*} $1 0$" 30 || { fail "$2: the calendar shows $(calendar), not $1"; return 1; }
}
# enter_stores DAY WHAT: Enter in the grid is OK, which stores DAY.
enter_stores() {
  xdotool key Return
  wait_not "^modal " 30 || { fail "$2: Enter did not end the dialog"; return 1; }
  [ "$(stored UserDate)" = "$1" ] || fail "$2: OK stored $(stored UserDate), not $1"
}
# walk OPENS STORES WHAT [key NAME|wheel BUTTON DAY]...: the dialog opens on
# day OPENS, Tab takes the focus to the day grid, each key or notch of the
# wheel over the grid (button 4 up, 5 down) selects its DAY, and Enter then
# stores day STORES.
walk() {
  local opens=$1 stores=$2 what=$3
  shift 3
  if open_date_time && selects "$opens" "$what: the dialog as it opened" && to_day_grid; then
    while [ $# -ge 3 ]; do
      case $1 in
        key) xdotool key "$2" ;;
        wheel) move_in_dialog days && xdotool click "$2" ;;
      esac
      selects "$3" "$what: $1 $2" || break
      shift 3
    done
    [ $# -gt 0 ] || enter_stores "$stores" "$what"
  else
    fail "$what: the dialog did not open on $opens"
  fi
  close_dialog
}

note "31 January, PageDown, PageUp, Enter stores 31 January"
if start_tevrin UserDate=2027-01-31 UseUserDateTime=1; then
  walk 2027-01-31 2027-01-31 "31 January through February" \
    key Page_Down 2027-02-28 key Page_Up 2027-01-31
  note "31 January, the wheel down and up again, Enter stores 31 January"
  walk 2027-01-31 2027-01-31 "31 January through February by the wheel" \
    wheel 5 2027-02-28 wheel 4 2027-01-31
  note "31 January, PageDown twice, Enter stores 31 March"
  walk 2027-01-31 2027-03-31 "31 January to March" \
    key Page_Down 2027-02-28 key Page_Down 2027-03-31
  end_tevrin
fi

note "the year box: 2027, Enter, Right, Enter stores the next day in 2027"
if start_tevrin UserDate=2024-05-07 UseUserDateTime=1; then
  TIME=$(stored UserTime)
  if open_date_time && has "^calendar 2024 2024-05-07 0$"; then
    click_in_dialog yearbutton
    if wait_has "^calendar 2024 [0-9-]* 1$" 30; then
      xdotool key ctrl+a
      xdotool type --delay 40 2027
      xdotool key Return
      wait_has "^calendar 2027 2027-05-07 0$" 50 || fail "Enter in the year box left $(calendar)"
      has "^modal $M " || fail "Enter in the year box ended the dialog"
      wait_until 30 "" in_day_grid ||
        fail "after the year box the focus is on $(focus), not on the day grid"
      picture "$M" "$OUT/year-box-closed.png"
      xdotool key Right
      selects 2027-05-08 "Right after the year box" &&
        enter_stores 2027-05-08 "the day after the year box"
      [ "$(stored UserTime)" = "$TIME" ] || fail "the keys after the year box changed the time to $(stored UserTime)"
    else
      fail "a click on the year did not open the year box ($(calendar))"
    fi
  else
    fail "the dialog did not open on 7 May 2024 ($(calendar))"
  fi
  close_dialog
  end_tevrin
fi

if grep -q "Sanitizer" "$OUT/tevrin.log"; then
  fail "sanitizer report:"; grep -A 20 "Sanitizer" "$OUT/tevrin.log" | head -n 40
fi

if [ "$FAILS" -eq 0 ]; then
  echo "xvfb calendar test passed under $WINDOW_MANAGER: pictures in $OUT"
  exit 0
fi
echo "xvfb calendar test under $WINDOW_MANAGER: $FAILS failure(s); state and pictures in $OUT"
exit 1
