#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing. Safe to run again.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libbullet-dev libopenal-dev libenet-dev libimgui-dev libstb-dev libglm-dev
  libtomlplusplus-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# Through env: sudo drops the caller's environment, DEBIAN_FRONTEND included.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
