#!/usr/bin/env bash
# Installs the Debian packages for
#   building and playing (./play, with `play`):
#                        cmake, g++, make, pkg-config; SDL2 with its image, mixer
#                        and ttf parts; fontconfig and the IPA Mincho font; libpng
#                        and libjpeg (the picture check sizes a file with them,
#                        and measures a PNG's text with zlib);
#                        Vorbis and LAME for the data generator to encode sounds
#                        and music (Vorbis also for the game to measure an Ogg
#                        Vorbis sound before its mixer decodes it);
#   the rest (./test, with no argument, installs both sets):
#                        GoogleTest; mpg123 (and Vorbis) for the tests to decode
#                        the generated files; DejaVu, a font without Japanese,
#                        for the test of a machine that has no Japanese font; clang and its sanitizer and libFuzzer runtime
#                        (libclang-rt-14-dev) for the fuzzers (the sanitizer
#                        build's ASan/UBSan runtime comes with g++); clang-format
#                        and git for the check that every source follows
#                        .clang-format; ImageMagick for the README's pictures and
#                        their test; Xvfb, xauth, xdotool and GNU time for the
#                        benchmarks.
# Quiet and quick when everything is already there. apt-get runs through sudo
# when not root; with no sudo, it names the packages to install as root.
# usage: tools/install_deps.sh [play]
set -euo pipefail

play=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libvorbis-dev libmp3lame-dev
)
rest=(
  libgtest-dev libmpg123-dev fonts-dejavu-core
  clang libclang-rt-14-dev clang-format git
  xvfb xauth xdotool time imagemagick
)
if [ $# -eq 0 ]; then
  packages=("${play[@]}" "${rest[@]}")
elif [ $# -eq 1 ] && [ "$1" = play ]; then
  packages=("${play[@]}")
else
  echo "usage: install_deps.sh [play]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
uid=$(id -u)
if [ "$uid" -ne 0 ]; then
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
