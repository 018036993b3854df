#!/bin/sh
# Installs every Debian package Tevrin, Zodrel and their tests need.
# Idempotent; run as root (or it uses sudo). Refreshes the package lists only
# when something is missing.
set -eu
PACKAGES="cmake g++ pkg-config make libgtest-dev
  libswe-dev swe-standard-data
  libpugixml-dev libxml2-dev qt6-base-dev libxcb1-dev
  mdbtools mdbtools-dev libgeonames-dev
  xvfb xdotool x11-utils openbox icewm trayer wmctrl imagemagick
  locales tzdata"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y --no-install-recommends $missing ||
    { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends $missing; }
fi

# The settings tests run once under a German locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ -f /etc/locale.gen ] && ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
