#!/usr/bin/env bash
# Installs the Debian packages the game needs that are missing. Usage: deps.sh [play|test]
set -euo pipefail
what=${1:-play}

packages=(build-essential cmake ninja-build pkg-config patchelf libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsdl2-image-dev libimgui-dev nlohmann-json3-dev libpugixml-dev libsqlite3-dev libssl-dev
  libcurl4-openssl-dev libcpp-httplib-dev libpq-dev libminizip-dev libcli11-dev libgtest-dev libgmock-dev
  libbenchmark-dev fonts-dejavu-core fonts-wqy-microhei libnotify4)
if [ "$what" = test ]; then
  packages+=(xvfb xdotool clang libclang-rt-14-dev clang-format libbox2d-dev postgresql dbus dunst
    python3-aiosmtpd openssl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
