#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev libqt6svg6-dev libgl-dev
  libjsoncpp-dev libpugixml-dev libudev-dev libcurl4-openssl-dev libproxy-dev
  libx11-dev libxi-dev libxtst-dev libasound2-dev libssl-dev libglib2.0-dev gsettings-desktop-schemas
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-xserver-utils fonts-noto-core fonts-noto-cjk
  desktop-file-utils appstream
  libpipewire-0.3-dev pipewire pipewire-bin wireplumber swh-plugins dbus-daemon
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All build and test packages are installed."
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
