#!/usr/bin/env bash
# Plays every recorded timeline through the headless runner and compares the
# whole event trace with the one stored beside it (NAME.trace next to
# NAME.txt): scenes, messages, sounds, music, the random draws and a hash of
# everything drawn, frame by frame. The first differing line names its frame.
# A run that exits non-zero is a failure even when its trace matches: a
# sanitizer reports at exit, after the last line.
# usage: replays.sh [--update] BUILD_DIR TIMELINE...
#   The runner BUILD_DIR/game/quorvane-headless plays in BUILD_DIR/game-data,
#   the data as generated: a setting a player changed in the game folder
#   changes nothing here.
#   --update writes the traces instead of comparing (after a change that is
#   meant to alter the game; review the diff before committing it). A failed
#   run leaves its stored trace as it was.
set -uo pipefail
usage() {
  echo "usage: replays.sh [--update] BUILD_DIR TIMELINE..." >&2
  exit 2
}
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
[ $# -ge 2 ] || usage
runner=$1/game/quorvane-headless data_dir=$1/game-data; shift
if [ ! -x "$runner" ]; then
  echo "replays: no runner $runner (build it first)" >&2
  exit 1
fi
if [ ! -d "$data_dir" ]; then
  echo "replays: no data folder $data_dir (build it first)" >&2
  exit 1
fi
runner=$(realpath "$runner") || exit 1
# Without its scratch folder the trace would land at /got.trace.
work=$(mktemp -d 2>&1) || { echo "replays: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${work##*: }" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
got=$work/got.trace

# Lines in a file, the last one counted even without its newline.
line_count() { awk 'END { print NR }' "$1"; }
# The first line where two files differ, one past the shorter's end when it is
# a prefix of the other, 0 when they hold the same lines. awk rather than
# cmp's message, which changes with the locale and names no line at EOF.
# Lines are compared as strings: awk would compare "10" and "1e1" as numbers.
first_difference() {
  awk -v other="$2" '
    { if ((getline theirs <other) <= 0 || ($0 "") != (theirs "")) { print NR; found = 1; exit } }
    END { if (!found) print ((getline theirs <other) > 0 ? NR + 1 : 0) }' "$1"
}
# Line N of a file, or a mark that the file ends before it.
line_or_end() {
  if [ "$2" -gt "$(line_count "$1")" ]; then echo "(end of trace)"; else sed -n "$2{p;q}" "$1"; fi
}

failures=0 written=0
for timeline in "$@"; do
  name=$(basename "$timeline" .txt)
  if [ ! -f "$timeline" ] || [ ! -r "$timeline" ]; then
    echo "$name: cannot read the timeline $timeline"; failures=$((failures + 1)); continue
  fi
  if ! timeline=$(realpath "$timeline"); then
    echo "$name: cannot find the timeline's folder"; failures=$((failures + 1)); continue
  fi
  stored=${timeline%.txt}.trace
  # Without its arguments the runner would play a random seed for ever.
  if ! grep -q '^# args: ' "$timeline" || ! args=$(sed -n 's/^# args: //p' "$timeline"); then
    echo "$name: no '# args:' line in $timeline"; failures=$((failures + 1)); continue
  fi
  # shellcheck disable=SC2086
  (cd "$data_dir" && "$runner" $args --input "$timeline" --trace) >"$got"
  status=$?
  if [ $status -ne 0 ]; then
    echo "$name: the runner exited with status $status on $timeline"
    [ $update -eq 1 ] && echo "  $stored is left as it was"
    failures=$((failures + 1)); continue
  fi
  if [ $update -eq 1 ]; then
    # A runner that lost part of its output (a full disk) may still exit 0;
    # a whole trace ends with its end line.
    if ! tail -n 1 "$got" | grep -q '^end frame '; then
      echo "$name: the trace of $timeline does not end with its 'end frame' line"
      echo "  $stored is left as it was"
      failures=$((failures + 1)); continue
    fi
    # Copied beside the trace first, so that the rename replaces it whole.
    if cp -T "$got" "$stored.new" && mv -fT "$stored.new" "$stored"; then
      echo "$name: $(line_count "$stored") lines written"; written=$((written + 1))
    else
      rm -f "$stored.new"; echo "$name: cannot write $stored"; failures=$((failures + 1))
    fi
    continue
  fi
  if [ ! -f "$stored" ]; then
    echo "$name: no stored trace $stored (make it with --update)"; failures=$((failures + 1)); continue
  fi
  if ! cmp -s "$stored" "$got"; then
    line=$(first_difference "$stored" "$got")
    if [ "$line" -eq 0 ]; then
      echo "$name: the trace differs only in the newline at its end"
    else
      echo "$name: the trace differs from line $line on"
      echo "  expected: $(line_or_end "$stored" "$line")"
      echo "  got:      $(line_or_end "$got" "$line")"
    fi
    failures=$((failures + 1))
  fi
done
if [ $update -eq 1 ]; then
  echo "replays: $# timelines, $written traces written, $failures failures"
else
  echo "replays: $# timelines, $failures failures"
fi
[ $failures -eq 0 ]
