#!/usr/bin/env bash
# Plays every recorded timeline through the headless runner and checks the
# game ends where it ended when the timeline was recorded.
# usage: replays.sh GAME_DIR TIMELINE...
set -uo pipefail
game_dir=$1; shift
failures=0
for timeline in "$@"; do
  timeline=$(realpath "$timeline")
  args=$(sed -n 's/^# args: //p' "$timeline")
  expect=$(sed -n 's/^# expect: //p' "$timeline")
  # shellcheck disable=SC2086
  got=$(cd "$game_dir" && ./quorvane-headless $args --input "$timeline" --trace | tail -n 1)
  if [ "$got" != "$expect" ]; then
    echo "$(basename "$timeline"): got '$got', expected '$expect'"; failures=$((failures + 1))
  fi
done
echo "replays: $# timelines, $failures failures"
[ $failures -eq 0 ]
