#!/bin/bash
# Tevrin's commands on a real X desktop (Xvfb, openbox, trayer), driven from
# outside with plain xdotool (XTest). The probe build of the program reports
# its state to a file; this script reads it to find where to click and what
# each command did. Steps:
#   minimise hides the window, stops the timer, keeps the tray icon;
#   a double-click on the tray icon shows it again with a running timer;
#   a right-click opens the six-item tray menu left of the cursor; "Restore";
#   menu bar "Location Options": search "Chennai" in the bundled atlas (the
#   first click outside the open list acts: it ticks the daylight-saving box),
#   choose the first place with Enter, OK: the window shows Chennai's almanac
#   and the settings hold it;
#   the date and time dialog and the about box (pictures of each dialog);
#   the captions are the windows' own, no dialog or message box offers a
#   minimise, and one minimised through the window manager leaves the main
#   window and the dialog on screen;
#   with the window hidden, a dialog of the tray menu (and the box over one)
#   minimised through the window manager comes back with a click, a
#   double-click or a right-click on the tray icon, which opens no menu, and
#   the dialog still works: OK saves, Cancel does not;
#   Enter in the calendar's year box takes the typed year and ends nothing,
#   Esc then writes nothing; Enter in its day grid is OK with the day chosen;
#   a hand-written TimeOut of 120: an untouched OK of the location dialog
#   keeps it, an entry picked from its list replaces it;
#   the tray host ended while the window is hidden (and again while a tray
#   dialog is minimised): the window (and the dialog) come back; a new tray
#   host gets the icon back;
#   the close box writes the settings and ends; Enter, Esc, the menu-bar Exit
#   and the tray Exit end without writing; without a tray host minimising
#   only minimises and the window comes back.
# Pictures and logs go to BUILD/xvfb-commands.
#   xvfb_commands.sh BUILD_DIR PROBE_EXECUTABLE
set -u
BUILD=$(cd "$1" && pwd)
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb-commands"
RUN="$OUT/run"
STATE="$OUT/state.txt"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb openbox trayer xdotool xwininfo import
prepare_run_folder
[ -f "$BUILD/Atlas/Locations.mdb" ] || echo "no bundled atlas in $BUILD/Atlas: the search step will fail"

FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
note() { echo "-- $*"; }

# The ids of the location dialog's controls and of the menu commands, by their
# names in the program: the probe reports them ("id <name> <number>").
named_ids() {  # named_ids VAR=NAME...
  for _entry in "$@"; do
    _var=${_entry%%=*} _name=${_entry#*=}
    _id=$(st | sed -n "s/^id $_name //p" | head -n 1)
    case $_id in
      '' | *[!0-9]*) echo "the probe reports no id named $_name"; exit 1 ;;
    esac
    eval "$_var=$_id"
  done
}

W=""
TEVRIN=""
unset DBUS_SESSION_BUS_ADDRESS
start_desktop

# The settings of a previous run: Bangalore, the system clock, 1 s refresh.
write_settings() { write_settings_file UserDate=2024-05-07; }

st() { cat "$STATE" 2>/dev/null; }
has() { st | grep -q -- "$1"; }
lacks() { ! has "$1"; }
# wait_has PATTERN [tenths of a second], wait_not PATTERN [tenths]
wait_has() { wait_until "${2:-50}" "" has "$1"; }
wait_not() { wait_until "${2:-50}" "" lacks "$1"; }
expect() { wait_has "$1" "${3:-50}" || fail "$2 (no '$1' in the state)"; }
field() { st | sed -n "s/^field $1=//p" | head -n 1; }  # field NAME: its text
text_of() { st | sed -n "s/^text $1 //p" | head -n 1; }
state_changes() { st | sed -n 's/^states //p'; }
state_changed_since() { [ "$(state_changes)" -gt "$1" ] 2>/dev/null; }
window_id() { st | sed -n 's/^window \([0-9]*\) .*/\1/p'; }
modal_id() { st | sed -n 's/^modal \([0-9]*\) .*/\1/p'; }
# centre KIND ID: the middle of a reported rectangle ("control 1001", "menu 32771").
centre() {
  st | awk -v k="$1" -v id="$2" '$1 == k && $2 == id { print int($3 + $5 / 2), int($4 + $6 / 2); exit }'
}
# near_left KIND ID: a point inside a reported rectangle, 5 pixels from its
# left edge (where a check box has its indicator).
near_left() {
  st | awk -v k="$1" -v id="$2" '$1 == k && $2 == id { print $3 + 5, int($4 + $6 / 2); exit }'
}
checked() { st | sed -n "s/^checked $1 //p" | head -n 1; }
click_at() {  # click_at "X Y" [button]
  [ -n "$1" ] || { fail "nothing to click"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --sync $1 click "${2:-1}"
}
tray_centre() {
  st | awk '$1 == "tray" { print int($4 + $6 / 2), int($5 + $7 / 2); exit }'
}
tray_icons() {  # number of Tevrin icon windows embedded in the tray host
  local host
  host=$(tray_host_window)
  [ -n "$host" ] || { echo 0; return; }
  xwininfo -tree -id "$host" | grep -c '"Tevrin": '
}
# dialog_on_screen ID: mapped and painted, so that pictures and keys reach it.
# A picture cannot tell: before its first paint a window shows what lay
# under it. The probe lists a window as exposed once Qt has handled its
# exposure, which paints it and hands the picture to the X server.
dialog_on_screen() {
  wait_until 50 "dialog $1 is not on screen" is_viewable "$1" || { fail "a dialog did not show"; return 1; }
  wait_has "^exposed $1$" 50 || fail "dialog $1 was not painted"
}
no_tray_icon() { [ "$(tray_icons)" = 0 ]; }
caption() { xdotool getwindowname "$1" 2>/dev/null; }
# Motif hints of a window: functions and decorations given, with close but
# without minimise or maximise (functions 0x20 close, 0x08 minimise, 0x10
# maximise; decorations 0x20 minimise, 0x40 maximise).
motif_hints_without_minimise() {
  local flags functions decorations
  read -r flags functions decorations <<<"$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null |
    sed -n 's/.*= *\(0x[0-9a-f]*\), *\(0x[0-9a-f]*\), *\(0x[0-9a-f]*\).*/\1 \2 \3/p')"
  [ -n "$decorations" ] || return 1
  [ $((flags & 3)) -eq 3 ] && [ $((functions & 0x20)) -ne 0 ] && [ $((functions & 0x18)) -eq 0 ] &&
    [ $((decorations & 0x60)) -eq 0 ]
}
allows() {  # allows ID ACTION: the window manager offers _NET_WM_ACTION_<ACTION>
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q "_NET_WM_ACTION_$2\b"
}
sunrise_moved() { [ "$(field "Sun Rise")" != "$BANGALORE_SUNRISE" ]; }
tray_icon_embedded() { [ "$(tray_icons)" -ge 1 ] 2>/dev/null && has "^tray 1 1 "; }
ticking() {  # the "Standard Time" field changes within three seconds
  local first
  first=$(field "Standard Time")
  local n=0
  while [ "$(field "Standard Time")" = "$first" ]; do
    n=$((n + 1)); [ $n -lt 30 ] || return 1; sleep 0.1
  done
}

start_tevrin() {
  rm -f "$STATE"
  start_in_run "$OUT/tevrin.log" "$OUT/tevrin.log" "$PROBE" "$STATE"
  TEVRIN=$STARTED
  wait_has "visible 1" 100 || { fail "the window never came up"; return 1; }
  W=$(window_id)
  [ -n "$W" ] || { fail "no window id"; return 1; }
  # The window the probe names must be the managed main window, on screen.
  wait_until 100 "window $W is not a managed main window" is_main_window "$W" ||
    { fail "no main window"; return 1; }
  wait_until 50 "window $W is not on screen" is_viewable "$W" || { fail "main window not shown"; return 1; }
  if [ -n "$(tray_host_window)" ]; then
    wait_until 50 "the tray icon did not reach the tray host" tray_icon_embedded ||
      { fail "no tray icon"; return 1; }
  fi
  activate_window "$W"
}
wait_end() {  # the program ends within five seconds
  wait_until 50 "" process_ended "$TEVRIN" || { fail "$1: the program did not end"; kill "$TEVRIN"; }
  wait "$TEVRIN" 2>/dev/null
  forget_started "$TEVRIN"
  TEVRIN=""
}
open_more_item() {  # open_more_item ID: the menu bar's "More", then an item
  click_at "$(centre menubar More)"
  wait_has "^menu $1 " 100 || { fail "menu item $1 not shown"; return 1; }
  click_at "$(centre menu "$1")"
}

# ---------------------------------------------------------------- with tray
start_tray_host
write_settings
start_tevrin || { echo "$FAILS failure(s)"; cat "$OUT/tevrin.log"; exit 1; }
named_ids OK=IDOK CANCEL=IDCANCEL SEARCH=IDC_SEARCH CITY=IDC_CITY LONG_DEG=IDC_LONG_DEG \
  LAT_DEG=IDC_LAT_DEG ZONE_HOURS=IDC_ZONE_HOURS ZONE_MINUTES=IDC_ZONE_MINUTES DST=IDC_DST REFRESH=IDC_REFRESH \
  MENU_LOCATION=ID_LOCATION_OPTIONS MENU_ABOUT=ID_ABOUT MENU_EXIT=ID_EXIT \
  MENU_DATE_TIME=ID_DATE_TIME_OPTIONS TRAY_RESTORE=ID_TRAY_RESTORE \
  TRAY_LOCATION=ID_TRAY_LOCATION_OPTIONS TRAY_DATE_TIME=ID_TRAY_DATE_TIME_OPTIONS \
  TRAY_EXIT=ID_TRAY_EXIT
has "tray 1 1" || fail "no tray icon at start"
[ "$(tray_icons)" -ge 1 ] 2>/dev/null || fail "the tray host holds no icon"
picture "$W" "$OUT/main-window.png"
BANGALORE_SUNRISE=$(field "Sun Rise")
ticking || fail "the timer does not run at start"

note "minimise hides the window to the tray"
xdotool windowminimize "$W"
expect "visible 0" "minimise did not hide the window"
expect "^timer 0" "minimise did not stop the timer"
expect "prepared 0" "minimise did not close the record"
has "tray 1 1" || fail "the tray icon went with the window"
[ "$(tray_icons)" -ge 1 ] 2>/dev/null || fail "the tray host lost the icon"
if xwininfo -id "$W" | grep -q IsViewable; then fail "the window is still on screen"; fi

TRAY=$(tray_centre)
note "tray Location Options while hidden runs only the dialog"
# shellcheck disable=SC2086
xdotool mousemove --sync $TRAY click 3
if wait_has "^menu $TRAY_LOCATION " 100; then
  click_at "$(centre menu $TRAY_LOCATION)"
  if wait_has "^modal .* Settings\.\.\.\.$" 30; then
    activate_window "$(modal_id)"
    xdotool key Escape
    wait_not "^modal " 30 || fail "Esc did not end the settings dialog of the tray"
    has "visible 0" || fail "the tray's dialog showed the window"
    has "^timer 0" || fail "the tray's dialog started the timer"
  else
    fail "the tray's Location Options opened no dialog"
  fi
else
  fail "no tray menu while hidden"
fi

note "a double-click on the tray icon shows it again"
# shellcheck disable=SC2086
xdotool mousemove --sync $TRAY click --repeat 2 --delay 120 1
expect "visible 1 minimized 0" "the double-click did not show the window"
expect "^timer 1 1000" "no timer after the double-click"
expect "prepared 1" "no record after the double-click"
ticking || fail "the values do not refresh after the double-click"

note "a right-click opens the tray menu with its right edge at the cursor"
# shellcheck disable=SC2086
xdotool mousemove --sync $TRAY click 3
if wait_has "^popup 1 " 30; then
  read -r _ _ px py pw ph items <<<"$(st | grep '^popup ')"
  [ "$items" = 6 ] || fail "the tray menu holds $items entries, not 6"
  cx=${TRAY% *}
  [ $((px + pw)) -eq "$cx" ] || note "menu right edge $((px + pw)) vs cursor $cx (moved by the screen edge?)"
  [ $((px + pw)) -le $((cx + 1)) ] || fail "the tray menu is not left of the cursor"
  picture root "$OUT/tray-menu.png"
  note "Restore while shown"
  click_at "$(centre menu $TRAY_RESTORE)"
  expect "^popup 0 " "the tray menu stayed open"
  expect "prepared 1" "Restore left no record"
  expect "^timer 1 1000" "Restore left no timer"
  expect "fonts 2" "Restore left another number of fonts than two"
  ticking || fail "Restore stopped the refreshes"
else
  fail "the right-click opened no tray menu"
fi

note "menu bar Location Options: search Chennai, choose it, OK"
cp "$RUN/Tevrin.settings" "$OUT/settings.before-location"
open_more_item $MENU_LOCATION
if wait_has "^modal .* Settings\.\.\.\.$" 30; then
  expect "^timer 0" "the timer runs during the menu-bar dialog"
  M=$(modal_id)
  dialog_on_screen "$M"
  picture "$M" "$OUT/settings-dialog.png"
  click_at "$(centre control $CITY)"
  xdotool key ctrl+a
  xdotool type --delay 40 Chennai
  click_at "$(centre control $SEARCH)"
  # The search fills the place list and opens it; the first click outside the
  # list closes it and ticks the daylight-saving box.
  wait_has "^items $CITY [1-9][0-9]* 1$" 100 || fail "the search for Chennai opened no list"
  [ "$(checked $DST)" = 0 ] || fail "the daylight-saving box is ticked before the click"
  click_at "$(near_left control $DST)"
  wait_has "^items $CITY [1-9][0-9]* 0$" 30 || fail "a click outside left the place list open"
  wait_has "^checked $DST 1$" 30 || fail "the click that closed the place list did not tick the box"
  click_at "$(near_left control $DST)"
  wait_has "^checked $DST 0$" 30 || fail "a second click did not clear the daylight-saving box"
  # Again (the search emptied the place box), and Enter picks the first
  # place of the list.
  click_at "$(centre control $CITY)"
  xdotool key ctrl+a
  xdotool type --delay 40 Chennai
  click_at "$(centre control $SEARCH)"
  wait_has "^items $CITY [1-9][0-9]* 1$" 100 || fail "the second search for Chennai opened no list"
  picture root "$OUT/settings-search.png"
  xdotool key Return
  if wait_has "^text $LONG_DEG 80$" 30; then
    [ "$(text_of $CITY)" = "Chennai, India" ] || fail "place box shows '$(text_of $CITY)'"
    [ "$(text_of $LAT_DEG)" = "13" ] || fail "latitude degrees '$(text_of $LAT_DEG)'"
    [ "$(text_of $ZONE_HOURS)" = "05" ] && [ "$(text_of $ZONE_MINUTES)" = "30" ] || fail "zone $(text_of $ZONE_HOURS):$(text_of $ZONE_MINUTES)"
  else
    fail "choosing Chennai did not fill the fields ($(text_of $LONG_DEG))"
  fi
  picture "$M" "$OUT/settings-dialog-chennai.png"
  click_at "$(centre control $OK)"
  wait_not "^modal " 30 || fail "OK did not end the settings dialog"
  expect "^timer 1 1000" "no timer after the menu-bar dialog"
  grep -q "<City>Chennai, India</City>" "$RUN/Tevrin.settings" || fail "the settings file lacks Chennai"
  grep -q "<LongitudeHH>80</LongitudeHH>" "$RUN/Tevrin.settings" || fail "the settings file lacks 80 E"
  grep -q "<LatitudeHH>13</LatitudeHH>" "$RUN/Tevrin.settings" || fail "the settings file lacks 13 N"
  wait_until 30 "" sunrise_moved || fail "the window still shows Bangalore's sunrise"
  note "sunrise Bangalore $BANGALORE_SUNRISE, Chennai $(field "Sun Rise")"
  picture "$W" "$OUT/main-window-chennai.png"
else
  fail "the settings dialog did not open"
fi

note "the date and time dialog, cancelled"
cp "$RUN/Tevrin.settings" "$OUT/settings.before-datetime"
open_more_item $MENU_DATE_TIME
if wait_has "^modal .* Date & Time Options$" 30; then
  dialog_on_screen "$(modal_id)"
  picture "$(modal_id)" "$OUT/datetime-dialog.png"
  xdotool key Escape
  wait_not "^modal " 30 || fail "Esc did not end the date and time dialog"
  cmp -s "$OUT/settings.before-datetime" "$RUN/Tevrin.settings" || fail "Cancel changed the settings"
  expect "^timer 1 1000" "no timer after the cancelled dialog"
else
  fail "the date and time dialog did not open"
fi

note "Enter in the calendar's year box takes the year and ends nothing; Esc then writes nothing"
calendar_state() { st | sed -n 's/^calendar //p' | head -n 1; }
calpart_centre() {
  st | awk -v p="$1" '$1 == "calpart" && $2 == p { print int($3 + $5 / 2), int($4 + $6 / 2); exit }'
}
# year_box_done YEAR: the year box has closed on YEAR, or the dialog is gone.
year_box_done() { lacks "^modal " || has "^calendar $1 [0-9-]* 0$"; }
# open_date_time: the menu bar's date and time dialog, on screen and active,
# its window id in M.
open_date_time() {
  open_more_item $MENU_DATE_TIME
  wait_has "^modal .* Date & Time Options$" 30 || return 1
  M=$(modal_id)
  dialog_on_screen "$M"
  activate_window "$M"
}
cp "$RUN/Tevrin.settings" "$OUT/settings.before-year"
if open_date_time; then
  click_at "$(calpart_centre yearbutton)"
  wait_has "^calendar 2024 [0-9-]* 1$" 30 || fail "a click on the year did not open the year box"
  xdotool key ctrl+a
  xdotool type --delay 40 2027
  xdotool key Return
  wait_until 50 "" year_box_done 2027 || fail "Enter left the year box open ($(calendar_state))"
  if has "^modal $M "; then
    has "^calendar 2027 2027-05-07 0$" || fail "the calendar does not show and select the typed year ($(calendar_state))"
    picture "$M" "$OUT/datetime-year.png"
    cmp -s "$OUT/settings.before-year" "$RUN/Tevrin.settings" || fail "Enter in the year box wrote the settings"
    activate_window "$M"
    xdotool key Escape
    wait_not "^modal " 30 || fail "Esc did not end the date and time dialog after the year box"
  else
    fail "Enter in the year box ended the date and time dialog"
  fi
  cmp -s "$OUT/settings.before-year" "$RUN/Tevrin.settings" || fail "the year box's dialog changed the settings"
  expect "^timer 1 1000" "no timer after the year box's dialog"
else
  fail "the date and time dialog did not open for the year box"
fi

note "Enter in the calendar's day grid is OK with the day it shows selected"
if open_date_time; then
  click_at "$(calpart_centre days)"
  wait_has "^focus qt_calendar_calendarview$" 30 || fail "a click on the day grid did not focus it"
  before=$(calendar_state)
  xdotool key Right
  wait_until 30 "" eval '[ "$(calendar_state)" != "$before" ]' || fail "Right did not move the selection"
  read -r _ DAY _ <<<"$(calendar_state)"
  xdotool key Return
  if wait_not "^modal " 30; then
    grep -q "<UserDate>$DAY</UserDate>" "$RUN/Tevrin.settings" ||
      fail "Enter in the day grid did not store $DAY: $(grep -o '<UserDate>[^<]*' "$RUN/Tevrin.settings")"
    expect "^timer 1 1000" "no timer after the day grid's OK"
  else
    fail "Enter in the day grid did not end the date and time dialog"
    activate_window "$M"
    xdotool key Escape
    wait_not "^modal " 30
  fi
else
  fail "the date and time dialog did not open for the day grid"
fi

note "a stored refresh interval the list does not offer: an untouched OK keeps it, a picked entry replaces it"
# Written by hand; the init step after a menu-bar dialog reads it.
sed -i 's|<TimeOut>[^<]*</TimeOut>|<TimeOut>120</TimeOut>|' "$RUN/Tevrin.settings"
open_more_item $MENU_DATE_TIME
if wait_has "^modal .* Date & Time Options$" 30; then
  activate_window "$(modal_id)"
  xdotool key Escape
  wait_not "^modal " 30 || fail "Esc did not end the date and time dialog"
fi
expect "^timer 1 120000" "the hand-written interval of 120 s is not in use"
# open_location: the menu bar's location dialog, on screen and active, its
# window id in M.
open_location() {
  open_more_item $MENU_LOCATION
  wait_has "^modal .* Settings\.\.\.\.$" 30 || return 1
  M=$(modal_id)
  dialog_on_screen "$M"
  activate_window "$M"
}
# location_ok SECONDS WHAT: OK ends the location dialog, which stores
# TimeOut SECONDS, and the timer runs at that interval.
location_ok() {
  click_at "$(centre control $OK)"
  wait_not "^modal " 30 || fail "OK did not end the settings dialog"
  grep -q "<TimeOut>$1</TimeOut>" "$RUN/Tevrin.settings" ||
    fail "$2 stored $(grep -o '<TimeOut>[^<]*' "$RUN/Tevrin.settings"), not $1"
  expect "^timer 1 $(($1 * 1000))" "$2: the timer does not run every $1 s"
}
if open_location; then
  [ "$(text_of $REFRESH)" = 60 ] || fail "the refresh list shows '$(text_of $REFRESH)' for 120 s"
  location_ok 120 "an untouched OK"
else
  fail "the settings dialog did not open for the stored interval"
fi
if open_location; then
  click_at "$(centre control $REFRESH)"
  wait_has "^items $REFRESH 60 1$" 30 || fail "a click on the refresh list did not open it"
  # The first entry, picked with the keys.
  xdotool key Home Return
  wait_has "^items $REFRESH 60 0$" 30 || fail "Enter left the refresh list open"
  [ "$(text_of $REFRESH)" = 1 ] || fail "the refresh list shows '$(text_of $REFRESH)' after picking 1"
  location_ok 1 "OK after picking 1"
else
  fail "the settings dialog did not open for the picked interval"
fi

note "the about box"
open_more_item $MENU_ABOUT
if wait_has "^modal .* About Tevrin$" 30; then
  dialog_on_screen "$(modal_id)"
  picture "$(modal_id)" "$OUT/about-dialog.png"
  xdotool key Return
  wait_not "^modal " 30 || fail "Enter did not end the about box"
else
  fail "the about box did not open"
fi

note "captions are the windows' own; a dialog offers no minimise, and one minimised all the same leaves both windows on screen"
[ "$(caption "$W")" = "Tevrin" ] || fail "the main window's caption is '$(caption "$W")'"
allows "$W" MINIMIZE || fail "the main window offers no minimise"
# dialog_trap MENU_ID CAPTION [KEYS...]: opens the dialog of a menu item (and
# types KEYS there, to raise a message box), then checks and minimises the
# dialog on top, and ends it and any dialog below with Esc.
dialog_trap() {
  local id=$1 title=$2
  shift 2
  open_more_item "$id"
  wait_has "^modal .* $(printf '%s' "$title" | sed 's/[.]/\\./g')$" 30 || { fail "item $id opened no '$title'"; return; }
  if [ $# -gt 0 ]; then
    dialog_on_screen "$(modal_id)"
    "$@"
    wait_has "^modal .* Tevrin$" 50 || { fail "no message box over '$title'"; return; }
    title=Tevrin
  fi
  local m
  m=$(modal_id)
  dialog_on_screen "$m"
  [ "$(caption "$m")" = "$title" ] || fail "caption '$(caption "$m")' instead of '$title'"
  allows "$m" CLOSE || fail "'$title' offers no close"
  if allows "$m" MAXIMIZE_HORZ; then fail "'$title' offers a maximise"; fi
  # openbox offers every dialog a minimise whatever the hints say (it reads
  # the Motif hints for the frame as a whole only); the hints must ask for none.
  motif_hints_without_minimise "$m" || fail "'$title' asks for a minimise or maximise: $(xprop -id "$m" _MOTIF_WM_HINTS)"
  local states
  states=$(state_changes)
  xdotool windowminimize "$m"
  # The window manager's iconify reaches the program as a window-state change;
  # its answer to it is what the checks below wait for.
  wait_until 30 "" state_changed_since "$states" || note "minimising '$title' changed no window state"
  wait_until 30 "" is_viewable "$W" || fail "minimising '$title' left the main window off screen"
  wait_until 30 "" is_viewable "$m" || fail "minimising '$title' left it off screen"
  has "visible 1" || fail "minimising '$title' hid the main window"
  has "^modal $m " || fail "minimising '$title' ended it"
  picture root "$OUT/minimised-$id.png"
  while has "^modal "; do
    m=$(modal_id)
    activate_window "$m"
    xdotool key Escape
    wait_not "^modal $m " 30 || { fail "Esc did not end dialog $m over '$title'"; return; }
  done
  expect "visible 1 minimized 0" "the main window is not back after '$title'"
}
search_nowhere() {
  click_at "$(centre control $CITY)"
  xdotool key ctrl+a
  xdotool type --delay 40 Xyzzy
  click_at "$(centre control $SEARCH)"
}
dialog_trap $MENU_ABOUT "About Tevrin"
dialog_trap $MENU_DATE_TIME "Date & Time Options"
dialog_trap $MENU_LOCATION "Settings...."
dialog_trap $MENU_LOCATION "Settings...." search_nowhere

note "the close box writes the settings and ends"
rm -f "$RUN/Tevrin.settings"
activate_window "$W"
xdotool key alt+F4
wait_end "close box"
grep -q "<City>Chennai, India</City>" "$RUN/Tevrin.settings" 2>/dev/null ||
  fail "the close box did not write the settings"
wait_until 30 "" no_tray_icon || fail "the tray icon stayed after the close"

# Each of the other ways out, in a run of its own: the file removed after the
# start must still be missing at the end.
way_out() {  # way_out NAME ACTION...
  local name=$1; shift
  note "$name ends without writing"
  write_settings
  start_tevrin || return
  rm -f "$RUN/Tevrin.settings"
  "$@"
  wait_end "$name"
  [ ! -e "$RUN/Tevrin.settings" ] || fail "$name wrote the settings"
}
press() { xdotool key "$1"; }
menu_exit() { open_more_item $MENU_EXIT; }
tray_exit() {
  # shellcheck disable=SC2086
  xdotool mousemove --sync $(tray_centre) click 3
  wait_has "^menu $TRAY_EXIT " 100 || { fail "no tray menu for Exit"; return; }
  click_at "$(centre menu $TRAY_EXIT)"
}
way_out "Enter" press Return
way_out "Esc" press Escape
way_out "menu-bar Exit" menu_exit
way_out "tray Exit" tray_exit

note "with the window hidden, the tray icon brings a minimised tray dialog back"
nothing_viewable() {  # nothing_viewable ID...: none of the windows is on screen
  for _w in "$@"; do
    if is_viewable "$_w"; then return 1; fi
  done
}
# tray_trap ITEM CAPTION CLICK BUTTON [KEYS...]: hides the window to the tray,
# opens the dialog of a tray menu item (and types KEYS there, to raise a
# message box), minimises the dialog and the box through the window manager
# until no window of the program is on screen, then clicks the tray icon
# (CLICK: single, double or right). The box and the dialog must come back,
# un-minimised and the top one focused, without a tray menu and without the
# main window; the box ends with Enter, the dialog with BUTTON ($OK or
# $CANCEL), and OK must write the settings file, Cancel not.
tray_trap() {
  local id=$1 title=$2 click=$3 button=$4
  shift 4
  if has "visible 1"; then
    xdotool windowminimize "$W"
    wait_has "visible 0" 50 || { fail "the window did not hide to the tray"; return; }
  fi
  # shellcheck disable=SC2086
  xdotool mousemove --sync $TRAY click 3
  wait_has "^menu $id " 100 || { fail "no tray menu for '$title'"; return; }
  click_at "$(centre menu "$id")"
  wait_has "^modal .* $(printf '%s' "$title" | sed 's/[.]/\\./g')$" 30 || { fail "tray item $id opened no '$title'"; return; }
  local d m
  d=$(modal_id)
  m=$d
  dialog_on_screen "$d"
  if [ $# -gt 0 ]; then
    "$@"
    wait_has "^modal .* Tevrin$" 50 || { fail "no message box over '$title'"; return; }
    m=$(modal_id)
    dialog_on_screen "$m"
  fi
  local states
  states=$(state_changes)
  xdotool windowminimize "$m"
  [ "$m" = "$d" ] || xdotool windowminimize "$d"
  wait_until 30 "" state_changed_since "$states" || note "minimising '$title' changed no window state"
  wait_until 30 "" nothing_viewable "$W" "$d" "$m" ||
    fail "minimising '$title' left a window on screen: not the trap to get out of"
  picture root "$OUT/tray-trap-$id-$click.png"
  case $click in
    single) xdotool mousemove --sync $TRAY click 1 ;;
    double) xdotool mousemove --sync $TRAY click --repeat 2 --delay 120 1 ;;
    right) xdotool mousemove --sync $TRAY click 3 ;;
  esac
  wait_until 50 "" is_viewable "$m" || { fail "a $click click on the tray icon did not bring '$title' back"; return; }
  is_viewable "$d" || fail "the $click click brought the box back, not '$title' under it"
  wait_until 30 "" is_active_window "$m" || fail "the $click click did not give '$title' the focus"
  has "^modal $m " || fail "the $click click ended '$title'"
  has "^popup 0 " || fail "the $click click opened the tray menu over '$title'"
  if ! has "visible 0"; then fail "the $click click showed the main window"; fi
  has "^timer 0" || fail "the $click click started the timer"
  picture root "$OUT/tray-back-$id-$click.png"
  if [ "$m" != "$d" ]; then
    activate_window "$m"
    xdotool key Return
    wait_not "^modal $m " 30 || { fail "Enter did not end the box over '$title'"; return; }
    has "^modal $d " || { fail "the box took '$title' with it"; return; }
  fi
  rm -f "$RUN/Tevrin.settings"
  dialog_on_screen "$d"
  click_at "$(centre control "$button")"
  wait_not "^modal " 30 || { fail "button $button did not end '$title'"; return; }
  if [ "$button" = "$OK" ]; then
    [ -e "$RUN/Tevrin.settings" ] || fail "OK of '$title' after the tray click wrote no settings"
  else
    [ ! -e "$RUN/Tevrin.settings" ] || fail "Cancel of '$title' after the tray click wrote the settings"
  fi
  has "visible 0" || fail "'$title' of the tray showed the window"
}
write_settings
start_tevrin || { echo "$FAILS failure(s)"; exit 1; }
TRAY=$(tray_centre)
tray_trap $TRAY_LOCATION "Settings...." single $OK
tray_trap $TRAY_DATE_TIME "Date & Time Options" double $OK
tray_trap $TRAY_DATE_TIME "Date & Time Options" right $CANCEL
tray_trap $TRAY_LOCATION "Settings...." right $CANCEL search_nowhere
tray_trap $TRAY_LOCATION "Settings...." single $OK search_nowhere
# The window comes back as before once the dialogs are done.
# shellcheck disable=SC2086
xdotool mousemove --sync $TRAY click --repeat 2 --delay 120 1
expect "visible 1 minimized 0" "the double-click did not show the window after the tray dialogs"
expect "^timer 1 1000" "no timer after the tray dialogs"

note "the tray host going away brings the hidden window back, and a tray dialog with it"
xdotool windowminimize "$W"
expect "visible 0" "the window did not hide to the tray before the tray host went"
stop_tray_host
wait_until 50 "" is_viewable "$W" || fail "the window stayed hidden after the tray host went"
expect "visible 1 minimized 0" "the window is not back in its normal state"
expect "^timer 1 1000" "no timer after the window came back"
expect "prepared 1" "no record after the window came back"
note "a tray host comes back: so does the icon"
start_tray_host
wait_until 50 "" tray_icon_embedded || fail "the icon did not come back with the tray host"
xdotool windowminimize "$W"
expect "visible 0" "the window did not hide to the new tray host"
# shellcheck disable=SC2086
xdotool mousemove --sync $(tray_centre) click 3
if wait_has "^menu $TRAY_DATE_TIME " 100; then
  click_at "$(centre menu $TRAY_DATE_TIME)"
  if wait_has "^modal .* Date & Time Options$" 30; then
    D=$(modal_id)
    dialog_on_screen "$D"
    xdotool windowminimize "$D"
    wait_until 30 "" nothing_viewable "$W" "$D" || fail "the minimised tray dialog stayed on screen"
    stop_tray_host
    wait_until 50 "" is_viewable "$D" || fail "the tray dialog stayed minimised after the tray host went"
    wait_until 50 "" is_viewable "$W" || fail "the window stayed hidden under the tray dialog"
    has "^modal $D " || fail "the tray host's going ended the dialog"
    activate_window "$D"
    xdotool key Escape
    wait_not "^modal " 30 || fail "Esc did not end the tray dialog that came back"
    expect "visible 1 minimized 0" "the window is not shown after the tray dialog"
    expect "^timer 1 1000" "no timer after the tray dialog that came back"
  else
    fail "the tray's Date & Time Options opened no dialog"
  fi
else
  fail "no tray menu on the new tray host"
fi
start_tray_host
wait_until 50 "" tray_icon_embedded || fail "the icon did not come back with the second tray host"
activate_window "$W"
press Escape
wait_end "Esc after the tray dialogs"

# ------------------------------------------------------------- without tray
note "without a tray host minimise only minimises"
stop_tray_host
write_settings
start_tevrin
has "tray 0 " || fail "a tray reported without a tray host"
xdotool windowminimize "$W"
expect "minimized 1" "the window did not minimise"
has "visible 1" || fail "the window was hidden without a tray host"
has "^timer 1 " || fail "the timer stopped"
xdotool windowactivate "$W" >/dev/null 2>&1 || xdotool windowmap "$W"
expect "minimized 0" "the window did not come back"
ticking || fail "no refreshes after coming back"
press Escape
wait_end "Esc without tray"

if [ "$FAILS" -eq 0 ]; then
  echo "xvfb commands test passed: pictures in $OUT"
  exit 0
fi
echo "xvfb commands test: $FAILS failure(s); state and pictures in $OUT"
exit 1
