#!/usr/bin/env bash
# Installs everything the build, the tests and the run need on a fresh
# Debian 12 machine. Safe to run again: apt-get skips what is there.
# With package names as arguments it installs just those (the packaging and
# cross-compile scripts bring their own tools this way).
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-gtk-platformtheme libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld
  xvfb xauth x11-apps xdotool imagemagick fonts-dejavu-core fonts-liberation poppler-utils
  desktop-file-utils appstream groff-base
)
(($#)) && PACKAGES=("$@")
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
