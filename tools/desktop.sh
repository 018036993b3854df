# Sourced by the desktop scripts: a private X desktop for one run.
# The caller keeps PIDS (processes to end on exit) and OUT (its log folder).

# Xvfb on a display it picks itself, then openbox as window manager.
# Exports DISPLAY and QT_QPA_PLATFORM.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
  PIDS="$PIDS $!"
  i=0
  until [ -s "$OUT/display" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "Xvfb did not start"; cat "$OUT/xvfb.log"; exit 1; }; sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$OUT/display")"
  export QT_QPA_PLATFORM=xcb
  until xwininfo -root >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 200 ] || { echo "Xvfb does not answer"; exit 1; }; sleep 0.1
  done
  openbox >"$OUT/openbox.log" 2>&1 &
  PIDS="$PIDS $!"
}

# trayer as the tray host, top right.
start_tray_host() {
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 36 \
    --SetDockType true --transparent false >"$OUT/trayer.log" 2>&1 &
  PIDS="$PIDS $!"
}
