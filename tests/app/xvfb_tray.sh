#!/bin/bash
# The tray host on a real X desktop (Xvfb, the window manager, trayer):
#   the program itself, hidden in the tray, sleeps: its threads wake at most
#   a few times in 10 s, where the same program shown with its 1 s refresh
#   wakes every second (which shows the count sees wakes at all);
#   the tray host ended while the window is hidden: the window is back on
#   screen within two seconds and refreshes again; a new tray host gets the
#   icon, and hidden to that one the program sleeps again and comes back
#   when it ends;
#   the probe build with the location dialog of the tray menu open, its
#   refresh list dropped down, and again with the list closed: the tray host
#   ends, the list closes, and the dialog is on top of the main window, the
#   active window, and takes the keys.
# Logs go to BUILD/xvfb-tray.
#   xvfb_tray.sh BUILD_DIR PROBE_EXECUTABLE PROGRAM
set -u
BUILD=$(cd "$1" && pwd)
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
PROGRAM=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb-tray"
RUN="$OUT/run"
STATE="$OUT/state.txt"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb trayer xdotool xwininfo xprop
prepare_run_folder

FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
note() { echo "-- $*"; }

# At most this many wakes of a program hidden in the tray in 10 s; a watch
# on a 500 ms timer makes 20.
MAX_ASLEEP_WAKES=5

# switch_counts PID: "TID SWITCHES" for each thread of PID, its voluntary
# and involuntary context switches together.
switch_counts() {
  for _task in /proc/"$1"/task/*; do
    awk -v tid="${_task##*/}" '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { if (NR) print tid, n }' \
      "$_task/status" 2>/dev/null
  done
}
# wakes PID SECONDS: the context switches of PID's threads in SECONDS. A
# thread that ends meanwhile (Qt's pool lets idle threads go) counts none,
# one that starts counts all of its own.
wakes() {
  local before after
  before=$(switch_counts "$1")
  sleep "$2"
  after=$(switch_counts "$1")
  awk 'NR == FNR { b[$1] = $2; next } { n += $2 - ($1 in b ? b[$1] : 0) } END { print n + 0 }' \
    <(echo "$before") <(echo "$after")
}

# Tevrin's icon windows embedded in the tray host.
icons_in_tray() {
  local host
  host=$(tray_host_window)
  [ -n "$host" ] && xwininfo -tree -id "$host" | grep -c '"Tevrin": '
}
icon_in_tray() { [ "$(icons_in_tray)" -ge 1 ] 2>/dev/null; }
not_viewable() { ! is_viewable "$1"; }

# hide_to_tray ID: minimises ID, which hides it to the tray.
hide_to_tray() {
  xdotool windowminimize "$1"
  wait_until 50 "" not_viewable "$1" || { fail "minimise did not hide the window"; return 1; }
}
# asleep PID WHAT: PID wakes at most MAX_ASLEEP_WAKES times in 10 s. What
# the hiding itself set going (the window manager's answer, Qt's last
# repaints) is over after a second.
asleep() {
  sleep 1
  local n
  n=$(wakes "$1" 10)
  note "$2: $n wakes in 10 s"
  [ "$n" -le "$MAX_ASLEEP_WAKES" ] || fail "$2: the program woke $n times in 10 s (at most $MAX_ASLEEP_WAKES)"
}
# awake PID WHAT: shown with the 1 s refresh, PID wakes with every refresh
# (some ticks of 5 s may fall outside the count).
awake() {
  local n
  n=$(wakes "$1" 5)
  [ "$n" -ge 3 ] || fail "$2: the program woke $n times in 5 s, where it refreshes every second"
}
# host_ends_window_back ID WHAT: ends the tray host; ID is on screen again
# within two seconds of it.
host_ends_window_back() {
  stop_tray_host
  wait_until 20 "" is_viewable "$1" || fail "$2: the window stayed hidden after the tray host went"
}

unset DBUS_SESSION_BUS_ADDRESS
start_desktop
start_tray_host

# ------------------------------------------------------- the program itself
note "the program hidden in the tray sleeps, and comes back when the tray host goes"
write_settings_file UserDate=2024-05-07
start_in_run "$OUT/tevrin.log" "$OUT/tevrin.log" "$PROGRAM"
TEVRIN=$STARTED
W=$(find_main_window "$TEVRIN" 100) || { cat "$OUT/tevrin.log"; exit 1; }
wait_until 50 "" icon_in_tray || fail "the icon did not reach the tray host"
awake "$TEVRIN" "shown"
if hide_to_tray "$W"; then
  asleep "$TEVRIN" "hidden in the tray"
  host_ends_window_back "$W" "hidden in the tray"
  awake "$TEVRIN" "back after the tray host went"
fi

note "a tray host that starts later gets the icon; hidden there, the program sleeps again"
start_tray_host
wait_until 50 "" icon_in_tray || fail "the icon did not come back with the new tray host"
if hide_to_tray "$W"; then
  asleep "$TEVRIN" "hidden in the new tray"
  host_ends_window_back "$W" "hidden in the new tray"
fi
activate_window "$W"
end_with_escape "$W" "$TEVRIN" 50 || fail "Esc did not end the program"
forget_started "$TEVRIN"

# -------------------------------------------- the probe: a list left open
# The probe's report (see xvfb_commands_probe.cpp) tells where to click and
# what the dialog holds.
st() { cat "$STATE" 2>/dev/null; }
has() { st | grep -q -- "$1"; }
wait_has() { wait_until "${2:-50}" "" has "$1"; }
probe_value() { st | sed -n "s/^$1 //p" | head -n 1; }  # probe_value KEY: the rest of its line
modal_id() { st | sed -n 's/^modal \([0-9]*\) .*/\1/p'; }
centre() {  # centre KIND ID: the middle of a reported rectangle
  st | awk -v k="$1" -v id="$2" '$1 == k && $2 == id { print int($3 + $5 / 2), int($4 + $6 / 2); exit }'
}
click_at() {  # click_at "X Y" [button]
  [ -n "$1" ] || { fail "nothing to click"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --sync $1 click "${2:-1}"
}
named_id() {  # named_id NAME: the number the probe reports for NAME
  local id
  id=$(probe_value "id $1")
  case $id in '' | *[!0-9]*) echo "the probe reports no id named $1"; exit 1 ;; esac
  echo "$id"
}
# tray_point: the middle of the tray icon as the probe reports it, once it
# lies on the tray host's panel (an icon just docked may report its old place).
tray_point() {
  local point panel
  point=$(st | awk '$1 == "tray" && $2 == 1 && $3 == 1 { print int($4 + $6 / 2), int($5 + $7 / 2); exit }')
  panel=$(tray_host_window)
  [ -n "$point" ] && [ -n "$panel" ] || return 1
  # shellcheck disable=SC2086
  set -- $point $(xwininfo -id "$panel" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  [ "$1" -ge "$3" ] && [ "$1" -lt $(($3 + $5)) ] && [ "$2" -ge "$4" ] && [ "$2" -lt $(($4 + $6)) ] || return 1
  echo "$1 $2"
}
# above ID1 ID2: the window manager stacks ID1 above ID2.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/^[^#]*#//; s/,/ /g' | tr ' ' '\n' |
    awk -v a="$(($1))" -v b="$(($2))" 'NF { w = $1 + 0; if (w == a) pa = NR; if (w == b) pb = NR }
      END { exit !(pa && pb && pa > pb) }'
}

# dialog_back LIST: hides the probe's window to the tray, opens the location
# dialog from the tray menu, moves to its refresh list and, with LIST
# "open", drops the list down; then ends the tray host. The window comes
# back, the list is closed, and the dialog is above the window, active, and
# takes the keys (Down moves the list, Esc ends the dialog, not the program).
dialog_back() {
  local list=$1 d m before tabs focus
  note "the tray host ends while the tray's location dialog runs, its refresh list $list"
  no_tray_host || stop_tray_host
  start_tray_host
  wait_until 50 "" icon_in_tray || { fail "the probe's icon did not reach the tray host"; return; }
  wait_until 50 "" tray_point >/dev/null || { fail "the probe reports no tray icon on the tray host"; return; }
  hide_to_tray "$W" || return
  wait_has "visible 0" 50 || { fail "the probe's window is not hidden"; return; }
  click_at "$(tray_point)" 3
  wait_has "^menu $TRAY_LOCATION " 100 || { fail "the right-click opened no tray menu ($(st | grep '^tray '))"; return; }
  click_at "$(centre menu "$TRAY_LOCATION")"
  wait_has "^modal .* Settings\.\.\.\.$" 50 || { fail "the tray's Location Options opened no dialog"; return; }
  d=$(modal_id)
  wait_until 50 "" is_viewable "$d" || fail "the location dialog is not on screen"
  activate_window "$d"
  # With the keys: Tab to the refresh list, F4 drops it down. (The probe's
  # global coordinates of a dialog are off under icewm, the keys never are.)
  tabs=0
  while ! has "^focus $REFRESH$" && [ "$tabs" -lt 20 ]; do
    focus=$(probe_value focus)
    xdotool key Tab
    tabs=$((tabs + 1))
    wait_until 20 "" eval '[ "$(probe_value focus)" != "$focus" ]' || break
  done
  has "^focus $REFRESH$" || fail "Tab did not reach the refresh list ($(probe_value focus))"
  if [ "$list" = open ]; then
    xdotool key F4
    wait_has "^items $REFRESH 60 1$" 50 || fail "F4 did not open the refresh list"
  fi
  before=$(probe_value "text $REFRESH")
  stop_tray_host
  wait_until 20 "" is_viewable "$W" || fail "list $list: the window stayed hidden after the tray host went"
  wait_has "^items $REFRESH 60 0$" 30 || fail "list $list: the refresh list is open"
  has "^modal $d " || { fail "list $list: the tray host's going ended the dialog"; return; }
  wait_until 30 "" above "$d" "$W" ||
    fail "list $list: the main window is stacked above its dialog: $(xprop -root _NET_CLIENT_LIST_STACKING)"
  wait_until 30 "" is_active_window "$d" ||
    fail "list $list: the dialog is not the active window ($(xdotool getactivewindow 2>/dev/null), not $((d)))"
  # The keys, with no click first: Down moves the list that has the focus.
  wait_has "^focus $REFRESH$" 30 || fail "list $list: the refresh list lost the focus ($(probe_value focus))"
  xdotool key Down
  wait_until 30 "" eval '[ "$(probe_value "text $REFRESH")" != "$before" ]' ||
    fail "list $list: Down did not reach the refresh list (it shows '$(probe_value "text $REFRESH")')"
  xdotool key Escape
  wait_until 30 "" eval '! has "^modal "' || fail "list $list: Esc did not reach the dialog"
  process_ended "$PROBE_PID" && { fail "list $list: the keys went to the main window, which ended"; return; }
  wait_has "^timer 1 1000" 50 || fail "list $list: no refresh timer after the dialog"
  # What a failed case left open goes, so that the next case starts clean.
  while has "^modal "; do
    m=$(modal_id)
    activate_window "$m"
    xdotool key Escape
    wait_until 30 "" eval '! has "^modal $m "' || break
  done
}

write_settings_file UserDate=2024-05-07
rm -f "$STATE"
start_in_run "$OUT/probe.log" "$OUT/probe.log" "$PROBE" "$STATE"
PROBE_PID=$STARTED
wait_has "^window [0-9]* visible 1" 100 || { fail "the probe's window never came up"; cat "$OUT/probe.log"; exit 1; }
W=$(st | sed -n 's/^window \([0-9]*\) .*/\1/p')
wait_until 100 "window $W is not a managed main window" is_main_window "$W" || exit 1
TRAY_LOCATION=$(named_id ID_TRAY_LOCATION_OPTIONS)
REFRESH=$(named_id IDC_REFRESH)
for list in open closed; do
  process_ended "$PROBE_PID" && break
  dialog_back "$list"
done
if ! process_ended "$PROBE_PID"; then
  end_with_escape "$W" "$PROBE_PID" 50 || fail "Esc did not end the probe"
fi

if [ "$FAILS" -eq 0 ]; then
  echo "xvfb tray test passed under $WINDOW_MANAGER: logs in $OUT"
  exit 0
fi
echo "xvfb tray test under $WINDOW_MANAGER: $FAILS failure(s); logs in $OUT"
exit 1
