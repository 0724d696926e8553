#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those still missing.
#   scripts/deps.sh          what building, the demo and the tests need
#   scripts/deps.sh --trial  also the desktop editors, window managers and
#                            screenshot tools of bench/desktop_editor_trial.sh
#                            (the normal test path does not need them)
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox trayer fonts-liberation bc x11-utils
  nut-client
  dbus-daemon
)
if [ "${1:-}" = "--trial" ]; then
  packages+=(
    mousepad featherpad gedit l3afpad
    fluxbox xfwm4
    imagemagick x11-apps xdotool
  )
elif [ $# -gt 0 ]; then
  echo "usage: scripts/deps.sh [--trial]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
