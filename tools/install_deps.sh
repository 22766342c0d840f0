#!/usr/bin/env bash
# Installs the Debian packages the game, its generator and its tests need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho libpng-dev
  libvorbis-dev libmp3lame-dev
  libmpg123-dev
  libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool time imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<EOF
These Debian packages are missing, and installing them needs root (there is no sudo here):
  ${missing[*]}
Install them as root, for example with
  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'
then run this command again.
EOF
    exit 1
  fi
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
