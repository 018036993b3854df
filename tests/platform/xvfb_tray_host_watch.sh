#!/bin/sh
# The tray host watch's cases on a real X server, then its offscreen run.
#   xvfb_tray_host_watch.sh BUILD_DIR TEST_EXECUTABLE
set -u
BUILD=$(cd "$1" && pwd)
TEST=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$BUILD/xvfb-tray-host-watch"
RUN="$OUT/run"
. "$ROOT/tools/desktop.sh"

need_tools Xvfb
rm -rf "$OUT"
mkdir -p "$OUT"
start_desktop
status=0
"$TEST" --gtest_filter='TrayHostWatchX11.*' || status=1
QT_QPA_PLATFORM=offscreen "$TEST" --gtest_filter='TrayHostWatchOffscreen.*' || status=1
exit $status
