#!/usr/bin/env bash
# Makes the README's pictures with the headless runner from the recorded
# playthrough timelines, at twice their size as the default window shows them.
# The runner plays in the data folder as generated, so the pictures have the
# default screen setting whatever a player set in the game folder. Every
# picture is made in a scratch folder first: docs/screenshots changes only
# when all ten were made whole, and the same frames give the same bytes.
# usage: tools/make_screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runner=$build/game/quorvane-headless
data_dir=$build/game-data
out=$root/docs/screenshots
timelines=$root/tests/playthroughs
say() { echo "make_screenshots: $*" >&2; }

[ -x "$runner" ] || { say "no runner $runner (build it first)"; exit 1; }
[ -d "$data_dir" ] || { say "no data folder $data_dir (build it first)"; exit 1; }
# Half-size pictures are not the README's.
command -v convert >/dev/null 2>&1 ||
  { say "ImageMagick's convert is not installed (tools/install_deps.sh installs it)"; exit 1; }
work=$(mktemp -d 2>&1) || { say "cannot make a scratch folder in ${TMPDIR:-/tmp}: ${work##*: }"; exit 1; }
trap 'rm -rf "$work"' EXIT
# The runner saves into it from the data folder: a relative TMPDIR would not
# reach it from there.
absolute=$(cd "$work" && pwd) || exit 1
work=$absolute
runner=$(cd "$(dirname "$runner")" && pwd)/quorvane-headless
mkdir "$work/shots" "$work/doubled"

# SEED TIMELINE FRAMES FRAME:NAME...: one run, its pictures into the scratch
# folder. Any line on stderr (no Japanese font, a data file it cannot use)
# means the pictures are not the game's as it should look.
shoot() {
  local seed=$1 timeline=$2 frames=$3 status=0
  shift 3
  local args=(--seed "$seed" --frames "$frames")
  [ -z "$timeline" ] || args+=(--input "$timelines/$timeline")
  for shot in "$@"; do args+=(--shot "${shot%%:*}:$work/shots/${shot#*:}.png"); done
  (cd "$data_dir" && "$runner" "${args[@]}") >/dev/null 2>"$work/err" || status=$?
  if [ $status -ne 0 ] || [ -s "$work/err" ]; then
    local said
    said=$(head -n 1 "$work/err")
    say "the run with seed $seed${timeline:+ on $timeline} failed (exit $status)${said:+: $said}"
    exit 1
  fi
}
shoot 2 "" 5 5:title
shoot 2 NormalGameReachesTheEnding.txt 1900 \
  100:select 171:target 174:command 176:skills 240:battle 979:blizzard 1900:ending
shoot 1 WipedOutPartyGoesBackToTheTitle.txt 860 860:game_over
shoot 4 TimeRunsOutInNormalMode.txt 5102 5102:time_over
names=(title select target command skills battle blizzard ending game_over time_over)

# Without the dates ImageMagick would write, the bytes change only when a
# pixel does.
for name in "${names[@]}"; do
  if ! convert "$work/shots/$name.png" -scale 200% +set date:create +set date:modify \
    -define png:exclude-chunks=date,time "$work/doubled/$name.png" 2>"$work/err"; then
    say "cannot double $name.png: $(head -n 1 "$work/err")"
    exit 1
  fi
done

# Each beside its final name first, then renamed into place: a copy that
# fails leaves the folder as it was.
mkdir -p "$out"
cleanup() {
  for name in "${names[@]}"; do rm -f "$out/.$name.png.new"; done
  rm -rf "$work"
}
trap cleanup EXIT
for name in "${names[@]}"; do
  if ! err=$(cp -T "$work/doubled/$name.png" "$out/.$name.png.new" 2>&1); then
    say "cannot write $out/.$name.png.new: ${err##*: }"
    exit 1
  fi
done
for name in "${names[@]}"; do
  if ! err=$(mv -fT "$out/.$name.png.new" "$out/$name.png" 2>&1); then
    say "cannot replace $out/$name.png: ${err##*: }"
    exit 1
  fi
done
printf '%s.png\n' "${names[@]}"
