#!/usr/bin/env bash
# Random button timelines through the headless runner: every run must end
# cleanly, and the games must get past the title into select and battle.
# The runner BUILD_DIR/game/quorvane-headless plays in BUILD_DIR/game-data,
# the data as generated, whatever a player set in the game folder.
# usage: soak.sh BUILD_DIR SEEDS FRAMES_PER_SEED [FIRST_SEED]
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: soak.sh BUILD_DIR SEEDS FRAMES_PER_SEED [FIRST_SEED]" >&2
  exit 2
fi
runner=$1/game/quorvane-headless data_dir=$1/game-data seeds=$2 frames=$3 first=${4:-1}
if [ ! -x "$runner" ]; then
  echo "soak: no runner $runner (build it first)" >&2
  exit 1
fi
runner=$(realpath "$runner") || exit 1
# Made before the runs move into the data folder, where a relative TMPDIR
# would name another folder.
work=$(mktemp -d 2>&1) || { echo "soak: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${work##*: }" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
absolute=$(cd "$work" && pwd) || exit 1
work=$absolute
cd "$data_dir" || exit 1
out=$work/out err=$work/err
total=0 battles=0 endings=0 overs=0 failures=0
for ((s = first; s < first + seeds; s++)); do
  "$runner" --seed "$s" --random-keys "$s" --frames "$frames" --trace >"$out" 2>"$err"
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
