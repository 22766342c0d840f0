#!/usr/bin/env bash
# Damaged data files, one at a time, in a game folder made from the data as
# generated: truncated, garbage and empty files, a FIFO or a folder in a
# file's place, a folder the player cannot open, a picture whose header
# claims a huge size, a picture of many large texts, a picture whose image
# data goes on past its last row, music cut short. Every
# run must end in time, with exit 0 (-1 when the particle image is the
# damaged one), and the runner must name the damaged file in one line with
# the true reason; a damaged configuration file is never named, as the game
# has always done.
# usage: damaged_files.sh GAME_DIR DATA_DIR
#   GAME_DIR holds the runner, DATA_DIR the data files as generated.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: damaged_files.sh GAME_DIR DATA_DIR" >&2
  exit 2
fi
runner=$1/quorvane-headless
data_dir=$2
if [ ! -x "$runner" ]; then
  echo "damaged_files: no runner $runner (build it first)" >&2
  exit 1
fi
if [ ! -f "$data_dir/asndcnf.txt" ]; then
  echo "damaged_files: no data files in $data_dir (build them first)" >&2
  exit 1
fi
timeline=$(cd "$(dirname "$0")/../playthroughs" && pwd)/NormalGameReachesTheEnding.txt
work=$(mktemp -d 2>&1) || { echo "damaged_files: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${work##*: }" >&2; exit 1; }
# A folder left without permissions must not stop its own removal.
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
# Ctrl-C or SIGTERM stops the script at once, the run under way too: timeout
# puts the game in a process group of its own, out of the terminal's reach,
# and bash would go on once it ended.
player=
stop() {
  trap '' INT TERM
  if [ -n "$player" ]; then
    kill -TERM "$player" 2>/dev/null
    wait "$player" 2>/dev/null
  fi
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
# The runs start in the game folder: a relative TMPDIR would not reach it.
absolute=$(cd "$work" && pwd) || exit 1
work=$absolute
# Every run may be made as another user: the scratch folder, the runner and
# the game are theirs to reach.
chmod 755 "$work"
cp "$runner" "$work/quorvane-headless" || exit 1
cp "$timeline" "$work/timeline.txt" || exit 1
chmod 755 "$work/quorvane-headless"
chmod 644 "$work/timeline.txt"

# File permissions bind everyone but root, who runs a row that needs them as
# the user nobody; where that cannot be done, the row is skipped and said so.
bound_user=yes as_bound_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_bound_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_bound_user[@]}" true 2>/dev/null || bound_user=no
fi

# A PNG that claims 20000x20000 pixels in 48 KB: a whole header, then image
# data that stops short, as a decoder sees it only once it has made room for
# every pixel.
be32() { printf "\\$(printf %03o $(($1 >> 24 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 & 255)))"; }
# A PNG chunk with its CRC, taken from gzip's trailer (the same CRC-32).
png_chunk() {
  local body=$work/chunk crc
  { printf %s "$1"; cat "$2"; } >"$body"
  crc=$(gzip -c <"$body" | tail -c 8 | head -c 4 | od -An -tu4 | tr -d ' ')
  be32 "$(stat -c %s "$2")"
  cat "$body"
  be32 "$crc"
}
make_huge_png() {
  be32 20000 >"$work/ihdr"; be32 20000 >>"$work/ihdr"; printf '\010\006\000\000\000' >>"$work/ihdr"
  { printf '\170\332'; head -c 20000000 /dev/zero | gzip -9 -c | tail -c +11 | head -c 48000; } >"$work/idat"
  : >"$work/iend"
  { printf '\211PNG\r\n\032\n'; png_chunk IHDR "$work/ihdr"; png_chunk IDAT "$work/idat"; png_chunk IEND "$work/iend"; } >"$1"
}
make_huge_png "$work/huge.png" || { echo "damaged_files: cannot make the huge picture" >&2; exit 1; }
# The particle picture with 40 zTXt chunks before its image data, each 7.99 MB
# of text deflated to 8 KB: 312 KB that its decoder would take as 320 MB of
# text. The text's Adler-32 in closed form: every byte is an "a" (97).
make_text_png() {
  local n=7990000
  { printf 'Comment\000\000\170\332'; head -c $n /dev/zero | tr '\000' a | gzip -9 -c | tail -c +11 | head -c -8
    be32 $(((n + 97 * n * (n + 1) / 2) % 65521 << 16 | (1 + 97 * n) % 65521)); } >"$work/ztxt" || return 1
  png_chunk zTXt "$work/ztxt" >"$work/ztxt_chunk" || return 1
  { head -c 33 "$data_dir/bmpaa.png"; for _ in $(seq 40); do cat "$work/ztxt_chunk"; done; tail -c +34 "$data_dir/bmpaa.png"; } >"$1"
}
make_text_png "$work/texts.png" || { echo "damaged_files: cannot make the picture of texts" >&2; exit 1; }
# A 64x64 picture whose image data goes on after its last row with 64 MiB of
# zeros, deflated to 64 KB, which its decoder would inflate to the end. Its
# rows are zeros too: the Adler-32 of n zeros is n << 16 | 1 (mod 65521).
make_long_png() {
  local n=$((64 * (1 + 64 * 4) + (64 << 20)))
  be32 64 >"$work/ihdr"; be32 64 >>"$work/ihdr"; printf '\010\006\000\000\000' >>"$work/ihdr"
  { printf '\170\332'; head -c $n /dev/zero | gzip -9 -c | tail -c +11 | head -c -8
    be32 $((n % 65521 << 16 | 1)); } >"$work/idat" || return 1
  : >"$work/iend"
  { printf '\211PNG\r\n\032\n'; png_chunk IHDR "$work/ihdr"; png_chunk IDAT "$work/idat"; png_chunk IEND "$work/iend"; } >"$1"
}
make_long_png "$work/long_data.png" || { echo "damaged_files: cannot make the picture of long image data" >&2; exit 1; }

sound_id=$(sed -n 's/^S:\([0-9]*\):.*$/\1/p' "$data_dir/asndcnf.txt" | head -n 1)
sound=$(sed -n 's/^S:[0-9]*:\(.*\)$/\1/p' "$data_dir/asndcnf.txt" | head -n 1)

# What the game does without each file.
consequence() {
  case $1 in
    tilebmp.bmp) echo "the heroes' pictures will be missing" ;;
    tileteki.bmp) echo "the enemies' pictures will be missing" ;;
    bmpaa.png) echo "the game cannot start without it" ;;  # there, though damaged: no advice on the folder
    sound/*) echo "sound effect $sound_id will be silent" ;;
    *.mp3) echo "no music plays in its place" ;;
  esac
}
# The reason a damaged file is named with, where it is certain.
reason() {
  case $2 in
    fifo) echo "it is a FIFO, not a regular file" ;;
    folder) echo "Is a directory" ;;
    locked | closed_folder) echo "Permission denied" ;;
    huge) echo "it claims 20000x20000 pixels, more than the 2048 a side the game can use" ;;
    # It stops on the first 64 KiB that zlib gives past the bound.
    texts) echo "its compressed text and colour profiles inflate to more than the 4 MiB the game takes before its image data (4259840 bytes when it stopped)" ;;
    long_data) echo "its image data goes on past its 64x64 pixels" ;;
    empty)
      case $1 in
        *.bmp | *.png) echo "it is not a PNG, BMP or JPEG picture" ;;
        sound/*) echo "it is not an Ogg or WAV sound" ;;
      esac ;;
  esac
}
# The whole line, or nothing where it is not certain.
expected_line() {
  local why
  why=$(reason "$1" "$2")
  case $1:$2 in
    *.txt:*) ;;
    *.mp3:cut) echo "quorvane-headless: $1 in $game is cut short in its last frame; it plays as far as it goes" ;;
    *.mp3:empty) echo "quorvane-headless: $1 in $game is not an MP3 file; $(consequence "$1")" ;;
    *) [ -n "$why" ] && echo "quorvane-headless: $1 in $game cannot be read ($why); $(consequence "$1")" ;;
  esac
}

failures=0 runs=0 skipped=0
fail() {
  echo "$f $damage: $*"
  failures=$((failures + 1))
}
# Plays in the game folder, bounded in time: status and stderr.
play() {
  (cd "$game" && exec timeout 120 "${as_user[@]}" "$work/quorvane-headless" "$@" >/dev/null 2>"$work/said") &
  player=$!
  wait "$player"
  status=$?
  player=
  runs=$((runs + 1))
}
check_status() {
  local expected=0
  [ "$f" = bmpaa.png ] && expected=255
  if [ "$status" -eq 124 ]; then
    fail "did not end within 120 s"
  elif [ "$status" -ne "$expected" ]; then
    fail "exit $status, expected $expected"
  fi
}

files=(tilebmp.bmp tileteki.bmp bmpaa.png "sound/$sound" mus_d.mp3 musu_hap.mp3 asndcnf.txt zscrcnf.txt)
for f in "${files[@]}"; do
  kinds=(truncated garbage empty fifo folder locked)
  case $f in
    *.bmp | *.png) kinds+=(huge texts long_data) ;;
    sound/*) kinds+=(closed_folder) ;;
    *.mp3) kinds+=(cut) ;;
  esac
  for damage in "${kinds[@]}"; do
    if [ -e "$work/game" ]; then chmod -R u+rwx "$work/game"; rm -rf "$work/game"; fi
    cp -r "$data_dir" "$work/game" || { fail "cannot copy the data files"; continue; }
    chmod -R a+rX "$work/game"
    game=$(cd "$work/game" && pwd -P)
    target=$game/$f
    size=$(stat -c %s "$target")
    as_user=()
    case $damage in
      truncated) head -c $((size / 2)) "$data_dir/$f" >"$target" ;;
      garbage) head -c "$size" /dev/urandom >"$target" ;;
      empty) : >"$target" ;;
      fifo) rm "$target" && mkfifo "$target" ;;
      folder) rm "$target" && mkdir "$target" ;;
      locked | closed_folder)
        if [ "$damage" = locked ]; then
          rm "$target" && mkdir "$target" && chmod 000 "$target"
        else
          chmod 000 "$(dirname "$target")"
        fi
        if [ $bound_user = no ]; then
          echo "$f $damage: skipped, for want of a user that permissions bind (setpriv)"
          skipped=$((skipped + 1))
          continue
        fi
        as_user=("${as_bound_user[@]}") ;;
      huge) cp "$work/huge.png" "$target" ;;
      texts) cp "$work/texts.png" "$target" ;;
      long_data) cp "$work/long_data.png" "$target" ;;
      cut) head -c $((size - 2)) "$data_dir/$f" >"$target" ;;  # inside its last frame
    esac
    # The old kinds also play at random, as they always have.
    case $damage in
      truncated | garbage | empty)
        play --seed 5 --random-keys 5 --frames 4000 --pixels
        check_status ;;
    esac
    # A game to its ending, so that every file is loaded, the music too;
    # what it says is what matters here, not its pixels.
    play --seed 2 --input "$work/timeline.txt" --frames 1900
    check_status
    line=$(expected_line "$f" "$damage")
    if [ -n "$line" ] && [ "$(grep -cxF -- "$line" "$work/said")" -ne 1 ]; then
      fail "not named once as: $line"
      sed 's/^/    | /' "$work/said"
    fi
    case $f in
      *.txt) if grep -qF "$f" "$work/said"; then fail "named, though a configuration file is never named"; fi ;;
    esac
  done
done
echo "damaged files: ${#files[@]} files, $runs runs, $failures failures, $skipped skipped"
[ $failures -eq 0 ]
