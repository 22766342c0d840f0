#!/usr/bin/env bash
# Plays every recorded timeline through the headless runner and compares the
# whole event trace with the one stored beside it (NAME.trace next to
# NAME.txt): scenes, messages, sounds, music, the random draws and a hash of
# everything drawn, frame by frame. The first differing line names its frame.
# usage: replays.sh [--update] GAME_DIR TIMELINE...
#   --update writes the traces instead of comparing (after a change that is
#   meant to alter the game; review the diff before committing it).
set -uo pipefail
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
game_dir=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for timeline in "$@"; do
  timeline=$(realpath "$timeline")
  name=$(basename "$timeline" .txt)
  stored=${timeline%.txt}.trace
  args=$(sed -n 's/^# args: //p' "$timeline")
  # shellcheck disable=SC2086
  (cd "$game_dir" && ./quorvane-headless $args --input "$timeline" --trace) >"$work/$name.trace"
  if [ $update -eq 1 ]; then
    cp "$work/$name.trace" "$stored"; echo "$name: $(wc -l <"$stored") lines written"; continue
  fi
  if [ ! -f "$stored" ]; then
    echo "$name: no stored trace $stored (make it with --update)"; failures=$((failures + 1)); continue
  fi
  if ! cmp -s "$stored" "$work/$name.trace"; then
    line=$(cmp "$stored" "$work/$name.trace" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')
    if [ -z "$line" ]; then   # one is a prefix of the other
      line=$(( $(wc -l <"$stored") < $(wc -l <"$work/$name.trace") ? $(wc -l <"$stored") + 1 : $(wc -l <"$work/$name.trace") + 1 ))
    fi
    echo "$name: the trace differs from line $line on"
    echo "  expected: $(sed -n "${line}p" "$stored")"
    echo "  got:      $(sed -n "${line}p" "$work/$name.trace")"
    failures=$((failures + 1))
  fi
done
[ $update -eq 1 ] && exit 0
echo "replays: $# timelines, $failures failures"
[ $failures -eq 0 ]
