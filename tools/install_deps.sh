#!/usr/bin/env bash
# Installs the Debian packages for
#   the game:            cmake, g++, make, pkg-config; SDL2 with its image, mixer
#                        and ttf parts; fontconfig and the IPA Mincho font; libpng;
#   the data generator:  libpng, and Vorbis and LAME to encode sounds and music;
#   the tests:           GoogleTest; Vorbis and mpg123 to decode the generated
#                        files; the sanitizer build's ASan/UBSan runtime (it comes
#                        with g++); clang and its sanitizer and libFuzzer runtime
#                        (libclang-rt-14-dev) for the fuzzers; clang-format and
#                        git for the check that every source follows .clang-format;
#   the benchmarks:      Xvfb, xauth, xdotool and GNU time, and ImageMagick for
#                        their shots and the README's pictures.
# Quiet and quick when everything is already there. apt-get runs through sudo
# when not root; with no sudo, it names the packages to install as root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho libpng-dev
  libvorbis-dev libmp3lame-dev
  libmpg123-dev
  libgtest-dev
  clang libclang-rt-14-dev clang-format git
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

# sudo resets the environment, so the setting goes through env on its far side.
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
