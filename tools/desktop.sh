# Sourced by the desktop scripts: a private X desktop for one run, the run
# folder the program starts in, and ways to wait for the state a script needs
# instead of sleeping and hoping. The caller sets BUILD (the build folder),
# ROOT (the source tree), OUT (its log folder, emptied) and RUN (the program's
# working folder inside OUT) before it sources this file.

# need_tools TOOL...: ends the script when one of them is not installed.
need_tools() {
  for _tool in "$@"; do
    command -v "$_tool" >/dev/null || { echo "missing $_tool (tools/setup.sh installs it)"; exit 1; }
  done
}

# prepare_run_folder: empties OUT and prepares RUN as the README's run folder
# (tools/run.sh --prepare), with the atlas of this build when it has one.
prepare_run_folder() {
  rm -rf "$OUT"
  mkdir -p "$RUN"
  "$ROOT/tools/run.sh" --prepare "$RUN"
  if [ -f "$BUILD/Atlas/Locations.mdb" ]; then cp -p "$BUILD/Atlas/Locations.mdb" "$RUN/Atlas/"; fi
}

# write_settings_file [Key=value...]: RUN/Tevrin.settings as a first run
# writes it, with the given settings changed.
write_settings_file() {
  "$BUILD/tools/settings_file" "$RUN/Tevrin.settings" "$@" ||
    { echo "could not write the settings with $BUILD/tools/settings_file (build it first)"; exit 1; }
}

# Everything a script starts is listed in PIDS and ended, each by its own
# PID, when the script exits or is interrupted. start_desktop sets the trap.
PIDS=""
end_started() {
  for _pid in $PIDS; do kill "$_pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
# forget_started PID: PID has ended and been waited for; it is not ended again.
forget_started() {
  _kept=""
  for _pid in $PIDS; do [ "$_pid" = "$1" ] || _kept="$_kept $_pid"; done
  PIDS=$_kept
}

# start_in_run OUT_LOG ERR_LOG COMMAND...: starts COMMAND in RUN, its standard
# output and error appended to the logs (they may name the same file: both
# are opened for appending). Its PID goes to STARTED and PIDS.
start_in_run() {
  _out=$1 _err=$2
  shift 2
  (cd "$RUN" && exec "$@") >>"$_out" 2>>"$_err" &
  STARTED=$!
  PIDS="$PIDS $STARTED"
}

# process_ended PID: PID runs no more.
process_ended() {
  ! kill -0 "$1" 2>/dev/null
}

# picture WINDOW FILE: ImageMagick's picture of WINDOW (an id, or root) in
# FILE. import keeps retrying a window that has gone, for minutes; a picture
# that has not come in 20 s fails instead.
picture() {
  timeout 20 import -window "$1" "$2"
}

# end_with_escape WINDOW PID TENTHS: activates WINDOW, presses Esc and waits
# until PID has ended; returns 1 when it still runs after TENTHS tries.
end_with_escape() {
  activate_window "$1"
  xdotool key Escape
  wait_until "$3" "" process_ended "$2"
}

# wait_until TENTHS MESSAGE COMMAND...: runs COMMAND every 0.1 s until it
# succeeds; after TENTHS tries prints MESSAGE (if any) and returns 1.
wait_until() {
  _tries=$1 _message=$2
  shift 2
  _n=0
  until "$@"; do
    _n=$((_n + 1))
    if [ "$_n" -ge "$_tries" ]; then
      [ -z "$_message" ] || echo "$_message (waited $((_tries / 10)) s)"
      return 1
    fi
    sleep 0.1
  done
}

# start_desktop [WIDTHxHEIGHT]: Xvfb (1280x1024 unless given) on a display it
# picks itself, then the window manager TEVRIN_WM names (openbox unless set;
# icewm runs without its task bar, whose own tray would take the tray from
# trayer), waited for until it has taken the screen. Exports DISPLAY and
# QT_QPA_PLATFORM.
start_desktop() {
  trap end_started EXIT INT TERM
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
  PIDS="$PIDS $!"
  wait_until 100 "Xvfb did not start" test -s "$OUT/display" || { cat "$OUT/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n 1 "$OUT/display")"
  export QT_QPA_PLATFORM=xcb
  wait_until 200 "Xvfb does not answer" xwininfo -root >/dev/null 2>&1 || exit 1
  WINDOW_MANAGER=${TEVRIN_WM:-openbox}
  case $WINDOW_MANAGER in
    openbox) openbox >"$OUT/openbox.log" 2>&1 & ;;
    icewm)
      mkdir -p "$OUT/icewm"
      printf 'ShowTaskBar=0\nTaskBarShowTray=0\n' >"$OUT/icewm/preferences"
      ICEWM_PRIVCFG="$OUT/icewm" icewm >"$OUT/icewm.log" 2>&1 & ;;
    *) echo "TEVRIN_WM=$WINDOW_MANAGER: openbox or icewm"; exit 1 ;;
  esac
  PIDS="$PIDS $!"
  wait_until 200 "$WINDOW_MANAGER did not take the screen" window_manager_running ||
    { cat "$OUT/$WINDOW_MANAGER.log"; exit 1; }
}

# A window manager runs once it names its check window on the root window
# and lists there the windows it manages (openbox) or its desktops' names
# (icewm, which writes no list before it manages a window).
window_manager_running() {
  case ${WINDOW_MANAGER:-openbox} in
    icewm) _ready=_NET_DESKTOP_NAMES ;;
    *) _ready=_NET_CLIENT_LIST ;;
  esac
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' &&
    xprop -root "$_ready" 2>/dev/null | grep -q "^$_ready("
}

# trayer as the tray host, top right, waited for until its panel is on
# screen (it takes the tray selection before it maps the panel).
start_tray_host() {
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 36 \
    --SetDockType true --transparent false >"$OUT/trayer.log" 2>&1 &
  TRAY_HOST_PID=$!
  PIDS="$PIDS $TRAY_HOST_PID"
  wait_until 200 "trayer did not show its panel" tray_host_window >/dev/null || { cat "$OUT/trayer.log"; exit 1; }
}

# stop_tray_host: ends the tray host and waits until its panel is gone.
stop_tray_host() {
  kill "$TRAY_HOST_PID" 2>/dev/null || true
  wait "$TRAY_HOST_PID" 2>/dev/null || true
  forget_started "$TRAY_HOST_PID"
  wait_until 50 "the tray host's panel stayed" no_tray_host || true
}
no_tray_host() { [ -z "$(tray_host_window)" ]; }

# The tray host's panel window, when it is on screen.
tray_host_window() {
  _panel=$(xwininfo -root -tree 2>/dev/null | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$_panel" ] && xwininfo -id "$_panel" 2>/dev/null | grep -q IsViewable && echo "$_panel"
}

# is_viewable ID: the window is mapped and every ancestor is too.
is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# The windows the window manager manages (_NET_CLIENT_LIST), in decimal.
managed_windows() {
  for _m in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/^[^#]*#//; s/,/ /g'); do
    echo "$((_m))"
  done
}

# window_size ID: prints "WIDTH HEIGHT" in pixels (0 0 when there is none).
window_size() {
  xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w + 0, h + 0 }'
}

# The main window is about 1100 x 550 pixels; a tray icon is at most 64.
MAIN_WINDOW_MIN_WIDTH=400
MAIN_WINDOW_MIN_HEIGHT=200

# is_main_window ID: ID is a top-level window the window manager manages,
# of the main window's size. The program has two windows titled "Tevrin" of
# class "Tevrin": the main window and the tray icon's, which the tray host
# embeds; only the main window is managed, and it is far larger.
is_main_window() {
  managed_windows | grep -qx "$(($1))" || return 1
  set -- $(window_size "$1")
  [ "$1" -ge "$MAIN_WINDOW_MIN_WIDTH" ] && [ "$2" -ge "$MAIN_WINDOW_MIN_HEIGHT" ]
}

# find_main_window PID TENTHS: waits until exactly one window of PID is the
# main window and prints its id. Fails with a message when none appears in
# time, when PID ends, or when two or more qualify: a script must never
# guess which one to watch.
find_main_window() {
  _pid=$1 _tries=$2 _n=0
  while :; do
    kill -0 "$_pid" 2>/dev/null || { echo "the program ended before its window came up" >&2; return 1; }
    _found=""
    for _w in $(xdotool search --onlyvisible --pid "$_pid" --name '^Tevrin$' 2>/dev/null); do
      if is_main_window "$_w"; then _found="$_found $_w"; fi
    done
    set -- $_found
    case $# in
      1) echo "$1"; return 0 ;;
      0) ;;
      *) echo "more than one main window candidate:$_found" >&2; return 1 ;;
    esac
    _n=$((_n + 1))
    [ "$_n" -lt "$_tries" ] || { echo "the main window never came up (waited $((_tries / 10)) s)" >&2; return 1; }
    sleep 0.1
  done
}

# activate_window ID: asks the window manager to activate ID and waits until
# it is the active window, so that keys sent next reach it. Bounded; a window
# that never becomes active is reported, and the caller's check of what the
# keys did tells the rest.
activate_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null || true
  wait_until 30 "window $1 did not become the active window" is_active_window "$1" || true
}
is_active_window() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]
}

# frame_extents ID: prints "LEFT RIGHT TOP BOTTOM" of the window manager's
# frame around ID; nothing before the window manager has framed it.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}

# frame_corner ID: prints "X Y" of the top-left corner of the window
# manager's frame around ID (the window's own corner less the frame extents).
frame_corner() {
  _abs=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
  _ext=$(frame_extents "$1")
  [ -n "$_ext" ] || return 1
  set -- $_abs $_ext
  echo "$(($1 - $3)) $(($2 - $5))"
}

# work_area: prints "X Y WIDTH HEIGHT" of the window manager's work area.
work_area() {
  xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',' | awk '{ print $1, $2, $3, $4 }'
}
