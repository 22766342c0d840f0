#!/usr/bin/env bash
# Frames per second of the headless runner drawing real pixels (--pixels),
# against the 50 a second the game needs:
#   heavy  efb_heavy.timeline with --seed 9 (940 frames): sparkles and clicks
#          on select, a round with the actions' effects overlapping (X held),
#          the log column full, then the ice mage's EFB chant (421 frames of
#          lines and flashes, 9999 on every enemy);
#   random --random-keys 3 --frames 20000.
# First end to end (start-up included; median of RUNS runs), then per frame
# from inside the loop with the quorvane-frame-cost target (tools/bench/
# frame_cost.cpp, built on demand, not by default).
#
#   tools/bench/headless_fps.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build-bench (configure it with
# -DCMAKE_BUILD_TYPE=RelWithDebInfo); its quorvane-headless, frame cost
# program and data are brought up to date first. RUNS defaults to 5.
set -euo pipefail

source "$(dirname "$0")/common.sh"
build=$(cd "${1:-$here/../../build-bench}" && pwd)
runs=${2:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "$bench_name: RUNS must be a whole number from 1, not '$runs'" >&2; exit 2; }
bench_setup "$build/game" windowless
timeline="$here/efb_heavy.timeline"
frame_cost="$build/bench/quorvane-frame-cost"

cmake --build "$build" --target quorvane-headless game_data quorvane-frame-cost >/dev/null

# Wall seconds of one run, in microseconds; a run that fails is no figure.
time_run() {
  local t0 t1 status=0
  t0=${EPOCHREALTIME/./}
  ./quorvane-headless "$@" >/dev/null || status=$?
  t1=${EPOCHREALTIME/./}
  if [ $status -ne 0 ]; then
    echo "$bench_name: the runner exited with status $status (quorvane-headless $*)" >&2
    return 1
  fi
  echo $((t1 - t0))
}

# LABEL FRAMES ARGS...: the median of RUNS end-to-end runs.
end_to_end() {
  local label=$1 frames=$2 t
  shift 2
  local times=()
  for _ in $(seq "$runs"); do
    t=$(time_run "$@") || exit 1
    times+=("$t")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v l="$label" -v f="$frames" -v r="$runs" '
    { t[NR] = $1 }
    END { m = t[int((NR + 1) / 2)] / 1e6
          printf "%-22s %6d frames in %.3f s (median of %d, fastest %.3f s): %6.0f frames/s, %5.0fx the 50 needed\n",
                 l, f, m, r, t[1] / 1e6, f / m, f / m / 50 }'
}

cd "$game_dir"
echo "== end to end (process start to exit)"
end_to_end "heavy, pixels" 940 --seed 9 --input "$timeline" --frames 940 --pixels
end_to_end "heavy, no pixels" 940 --seed 9 --input "$timeline" --frames 940
end_to_end "random keys, pixels" 20000 --seed 3 --random-keys 3 --frames 20000 --pixels

echo "== per frame, heavy, pixels"
"$frame_cost" --seed 9 --input "$timeline" --frames 940 --pixels
echo "== per frame, random keys, pixels"
"$frame_cost" --seed 3 --random-keys 3 --frames 20000 --pixels
