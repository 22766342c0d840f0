#!/usr/bin/env bash
# Makes the README's pictures with the headless runner from the recorded
# playthrough timelines. usage: tools/make_screenshots.sh [GAME_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game_dir=$(cd "${1:-$root/build/game}" && pwd)
out=$root/docs/screenshots
timelines=$root/tests/playthroughs
mkdir -p "$out"
cd "$game_dir"
shoot() {   # seed timeline frames shot...
  local seed=$1 timeline=$2 frames=$3; shift 3
  local args=()
  for shot in "$@"; do args+=(--shot "$shot"); done
  if [ -n "$timeline" ]; then args+=(--input "$timelines/$timeline"); fi
  ./quorvane-headless --seed "$seed" --frames "$frames" "${args[@]}"
}
shoot 2 "" 5 "5:$out/title.png"
shoot 2 NormalGameReachesTheEnding.txt 1900 \
  "100:$out/select.png" "171:$out/target.png" "174:$out/command.png" "176:$out/skills.png" \
  "240:$out/battle.png" "979:$out/blizzard.png" "1900:$out/ending.png"
shoot 1 WipedOutPartyGoesBackToTheTitle.txt 860 "860:$out/game_over.png"
shoot 4 TimeRunsOutInNormalMode.txt 5102 "5102:$out/time_over.png"
for f in "$out"/*.png; do
  # Twice the size, as the default window shows them.
  if command -v convert >/dev/null; then convert "$f" -scale 200% "$f"; fi
done
ls "$out"
