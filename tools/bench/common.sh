# Shared set-up of the benchmark scripts; sourced, not run.
#
#   bench_setup GAME_DIR_OR_EMPTY [in-xvfb] -- "$@"
#
# Sets `here` (this folder), `bench_name` (the calling script's, for its
# messages), `game_dir` (a build's game folder, by default build-bench/game,
# configured with -DCMAKE_BUILD_TYPE=RelWithDebInfo) and `work` (a scratch
# folder removed on exit). With in-xvfb, the calling script runs itself again
# inside a virtual X server (1024x768x24) first.

here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
bench_name=$(basename "${BASH_SOURCE[1]}" .sh)

bench_setup() {
  local wanted=$1 xvfb=$2
  shift 2
  [ "${1:-}" = -- ] && shift
  game_dir=$(cd "${wanted:-$here/../../build-bench/game}" && pwd)
  # Made before Xvfb starts too, so that a TMPDIR that cannot hold it stops
  # the benchmark with one line of its own.
  work=$(mktemp -d 2>&1) || { echo "$bench_name: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${work##*: }" >&2; exit 1; }
  trap 'rm -rf "$work"' EXIT
  # The benchmarks run in the game folder: a relative TMPDIR would not reach
  # it, nor xvfb-run's authority file there.
  local absolute
  absolute=$(cd "$work" && pwd) || exit 1
  work=$absolute
  export TMPDIR=${work%/*}
  if [ "$xvfb" = in-xvfb ] && [ -z "${QUORVANE_BENCH_IN_XVFB:-}" ]; then
    rm -rf "$work"
    exec xvfb-run -a -s "-screen 0 1024x768x24" env QUORVANE_BENCH_IN_XVFB=1 "$0" "$game_dir" "$@"
  fi
}

now_us() { echo "${EPOCHREALTIME/./}"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Holds a key long enough for the game to see it in at least one frame.
press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

# Waits for the game's window (process PID, its stderr in ERR_FILE), then
# gives it the keyboard.
focus_game() {
  local window
  if ! window=$(timeout 20 xdotool search --sync --pid "$1" --name . | awk 'NR == 1') || [ -z "$window" ]; then
    cat "$2" >&2
    echo "$bench_name: no game window" >&2
    exit 1
  fi
  if ! timeout 10 xdotool windowfocus --sync "$window"; then
    echo "$bench_name: cannot give the game's window the keyboard" >&2
    exit 1
  fi
}

# Waits for the game (process PID, its stderr in ERR_FILE) and fails unless
# it ended as a quit does, with exit status 0, and wrote its flip log
# (FLIP_LOG, at least one flip) without a word about it.
finish_game() {
  local pid=$1 err=$2 log=$3 status=0
  wait "$pid" || status=$?
  cat "$err" >&2
  if [ $status -ne 0 ]; then
    echo "$bench_name: the game exited with status $status" >&2
    exit 1
  fi
  if grep -q 'cannot write the flip log' "$err"; then
    echo "$bench_name: the game could not write its flip log" >&2
    exit 1
  fi
  if [ ! -s "$log" ]; then
    echo "$bench_name: the game left no flip log at $log" >&2
    exit 1
  fi
}
