#!/usr/bin/env bash
# Random button timelines through the headless runner: every run must end
# cleanly, and the games must get past the title into select and battle.
# usage: soak.sh GAME_DIR SEEDS FRAMES_PER_SEED [FIRST_SEED]
set -uo pipefail
game_dir=$1 seeds=$2 frames=$3 first=${4:-1}
cd "$game_dir" || exit 1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
total=0 battles=0 endings=0 overs=0 failures=0
for ((s = first; s < first + seeds; s++)); do
  ./quorvane-headless --seed "$s" --random-keys "$s" --frames "$frames" --trace >"$out" 2>"$err"
  rc=$?
  if [ $rc -ne 0 ] || ! tail -n 1 "$out" | grep -q "^end frame $frames "; then
    echo "seed $s: exit $rc"; tail -n 5 "$out"; tail -n 30 "$err"; failures=$((failures + 1)); continue
  fi
  total=$((total + frames))
  battles=$((battles + $(grep -c ' scene 2$' "$out")))
  overs=$((overs + $(grep -c ' scene 3$' "$out")))
  endings=$((endings + $(grep -c ' scene 4$' "$out")))
done
echo "soak: $seeds runs, $total frames, $battles battles, $overs time-overs, $endings endings, $failures failures"
[ $failures -eq 0 ] && [ $battles -gt 0 ]
