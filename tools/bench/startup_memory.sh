#!/usr/bin/env bash
# Start-up time and peak memory of the real game (in a virtual X server,
# silent audio) and of the headless runner.
#   game    start-up: process start to the first flip (QUORVANE_FLIP_LOG's
#           wall clock), median of RUNS; peak RSS (max RSS from /usr/bin/time)
#           of a run through the title and select into battle, quit by Esc.
#   runner  start-up: process start to exit of a one-frame run (--frames 1
#           --pixels), median of RUNS; peak RSS of the heavy --pixels run
#           and of a 20000-frame random-keys run.
#
#   tools/bench/startup_memory.sh [GAME_DIR] [RUNS]
#
# GAME_DIR is a build's game folder (default build-bench/game, configured
# with -DCMAKE_BUILD_TYPE=RelWithDebInfo); RUNS defaults to 7.
# Needs xvfb-run (xvfb), xdotool, GNU time (/usr/bin/time) and awk.
set -euo pipefail

source "$(dirname "$0")/common.sh"
runs=${2:-7}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "$bench_name: RUNS must be a whole number from 1, not '$runs'" >&2; exit 2; }
bench_setup "${1:-}" in-xvfb -- "$runs"
cd "$game_dir"

for _ in $(seq "$runs"); do
  rm -f "$work/flips.log"
  t0=$(now_us)
  QUORVANE_FLIP_LOG="$work/flips.log" SDL_AUDIODRIVER=dummy ./quorvane 2>"$work/game.err" &
  pid=$!
  focus_game "$pid" "$work/game.err"
  sleep 1
  press Escape
  finish_game "$pid" "$work/game.err" "$work/flips.log"
  awk -v t0="$t0" 'NR == 1 { print $2 - t0 }' "$work/flips.log" >> "$work/game_startup"
done

SDL_AUDIODRIVER=dummy /usr/bin/time -f %M -o "$work/game_rss" ./quorvane 2>"$work/game.err" &
pid=$!
# /usr/bin/time's child is the game.
game_pid=
for _ in $(seq 100); do
  # Gone: /usr/bin/time has ended, and focus_game says so.
  game_pid=$(awk '{ print $1 }' "/proc/$pid/task/$pid/children" 2>/dev/null) || break
  [ -n "$game_pid" ] && break
  sleep 0.02
done
focus_game "$game_pid" "$work/game.err"
sleep 1; press x; sleep 1; press c; sleep 4
press Escape
# /usr/bin/time exits with the game's status.
status=0
wait "$pid" || status=$?
cat "$work/game.err" >&2
if [ $status -ne 0 ] || ! grep -qx '[0-9][0-9]*' "$work/game_rss"; then
  echo "$bench_name: the game's run for its peak memory failed (exit $status)" >&2
  exit 1
fi

for _ in $(seq "$runs"); do
  t0=$(now_us)
  ./quorvane-headless --seed 9 --frames 1 --pixels
  t1=$(now_us)
  echo $((t1 - t0)) >> "$work/runner_startup"
done
/usr/bin/time -f %M -o "$work/runner_heavy" \
  ./quorvane-headless --seed 9 --input "$here/efb_heavy.timeline" --frames 940 --pixels
/usr/bin/time -f %M -o "$work/runner_random" ./quorvane-headless --seed 3 --random-keys 3 --frames 20000 --pixels

# Each figure read first, so that one that cannot be read stops the script.
game_median=$(median <"$work/game_startup")
game_all=$(sort -n "$work/game_startup" | tr '\n' ' ')
game_rss=$(cat "$work/game_rss")
runner_median=$(median <"$work/runner_startup")
runner_heavy=$(cat "$work/runner_heavy")
runner_random=$(cat "$work/runner_random")
awk -v m="$game_median" -v all="$game_all" \
  'BEGIN { printf "game    start-up to first flip: median %.1f ms (all, us: %s)\n", m / 1000, all }'
echo "game    peak RSS into battle: $game_rss KB"
awk -v m="$runner_median" 'BEGIN { printf "runner  start-up, one frame, exit: median %.1f ms\n", m / 1000 }'
echo "runner  peak RSS: heavy --pixels $runner_heavy KB, random keys 20000 --pixels $runner_random KB"
