#!/usr/bin/env bash
# The real game in a virtual X server (Xvfb, silent audio): CPU use on the
# title and in battle, and the interval between flips.
#
#   tools/bench/real_game.sh [GAME_DIR] [SECONDS]
#
# GAME_DIR is a build's game folder (default: build-bench/game, configured
# with -DCMAKE_BUILD_TYPE=RelWithDebInfo). SECONDS is each CPU sample
# (default 10). CPU is utime+stime of the whole process (all threads), as a
# share of one core; the main thread's share is shown beside it, and how busy
# all the machine's cores were (the game included), to tell a quiet run. The
# flip figures come from QUORVANE_FLIP_LOG (one line per flip: GetMilliseconds
# and wall-clock microseconds), over 500 flips from the start of each sample:
# mean, spread, 99th percentile (nearest rank), maximum, and how many were
# over 21 ms.
# Targets: in battle a mean flip gap of at most 20.1 ms and a p99 of at most
# 21 ms; at most 3.5% of one core on the title.
# With QUORVANE_BENCH_LOAD=N, N busy loops (at nice 10) run beside the game
# for the whole measurement, to show the pacing on a loaded machine.
# With QUORVANE_BENCH_SHOTS=DIR, screenshots of both samples go there.
# Needs xvfb-run (xvfb), xdotool, awk, and ImageMagick's import for the shots.
set -euo pipefail

source "$(dirname "$0")/common.sh"
seconds=${2:-10}
load=${QUORVANE_BENCH_LOAD:-0}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$bench_name: SECONDS must be a whole number from 1, not '$seconds'" >&2; exit 2; }
[[ $load =~ ^[0-9]+$ ]] || { echo "$bench_name: QUORVANE_BENCH_LOAD must be a whole number, not '$load'" >&2; exit 2; }
bench_setup "${1:-}" in-xvfb -- "$seconds"

load_pids=()
cleanup() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)
cores=$(nproc)

# utime+stime in clock ticks: the whole process, then its main thread.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
main_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }

# Busy and all clock ticks of the whole machine, for how quiet it was.
machine_ticks() { awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat; }

# Prints "LABEL: total% main%" and remembers the window start for the flips.
sample_cpu() {
  local label=$1 a m t0 b n t1 ma mb
  if [ -n "${QUORVANE_BENCH_SHOTS:-}" ]; then   # before the sample: a shot stalls the X server
    import -window root -crop 640x480+192+144 "$QUORVANE_BENCH_SHOTS/$label.png"
    sleep 0.5
  fi
  a=$(cpu_ticks "$pid"); m=$(main_ticks "$pid"); ma=$(machine_ticks); t0=$(now_us)
  echo "$t0" > "$work/$label.start"
  sleep "$seconds"
  b=$(cpu_ticks "$pid"); n=$(main_ticks "$pid"); mb=$(machine_ticks); t1=$(now_us)
  awk -v l="$label" -v a="$a" -v b="$b" -v m="$m" -v n="$n" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    -v ma="$ma" -v mb="$mb" -v cores="$cores" \
    'BEGIN { s = (t1 - t0) / 1e6; split(ma, x, " "); split(mb, y, " ")
             printf "%-7s CPU %5.1f%% of one core (main thread %4.1f%%) over %.1f s; all %d cores %.0f%% busy\n",
                    l, 100 * (b - a) / hz / s, 100 * (n - m) / hz / s, s, cores, 100 * (y[1] - x[1]) / (y[2] - x[2]) }'
}

# Mean, spread, p99 and range of 500 flip intervals from the window's start.
flip_stats() {
  local label=$1 t0
  t0=$(cat "$work/$label.start")
  awk -v t0="$t0" '
    $2 >= t0 && n < 500 {
      if (have) { printf "%.3f %.1f\n", ($2 - prev) / 1000, ($2 - t0) / 1e6; n++ }
      prev = $2; have = 1 }' "$work/flips.log" | sort -n > "$work/$label.gaps"
  awk -v l="$label" '
    { d = $1; g[NR] = d; s += d; ss += d * d; if (d > 21) late++; at = $2 }
    END { n = NR; if (n == 0) { print l ": no flips in the sample" > "/dev/stderr"; exit 1 }
          m = s / n; sd = sqrt(ss / n - m * m); if (sd != sd) sd = 0
          r = int(0.99 * n); if (r < 0.99 * n) r++   # nearest rank
          printf "%-7s flips: %d intervals, mean %.3f ms, sd %.3f ms, min %.3f, p99 %.3f, max %.3f (at %.1f s), over 21 ms: %d\n",
                 l, n, m, sd, g[1], g[r], g[n], at, late + 0 }' "$work/$label.gaps"
}

for ((i = 0; i < load; i++)); do
  nice -n 10 sh -c 'while :; do :; done' &
  load_pids+=($!)
done

cd "$game_dir"
QUORVANE_FLIP_LOG="$work/flips.log" SDL_AUDIODRIVER=dummy ./quorvane 2>"$work/game.err" &
pid=$!
focus_game "$pid" "$work/game.err"
sleep 2

sample_cpu title
press x              # title -> select
sleep 1
press c              # select -> battle with one fighter
sleep 3              # the walk-in, then the command window waits
sample_cpu battle
sleep 1              # the last flips of the sample

kill -TERM "$pid"    # SDL turns it into a quit; the flip log is written then
finish_game "$pid" "$work/game.err" "$work/flips.log"
flip_stats title
flip_stats battle
