# Shared set-up of the benchmark scripts; sourced, not run.
#
#   bench_setup GAME_DIR_OR_EMPTY [in-xvfb] -- "$@"
#
# Sets `here` (this folder), `game_dir` (a build's game folder, by default
# build-bench/game, configured with -DCMAKE_BUILD_TYPE=RelWithDebInfo) and
# `work` (a scratch folder removed on exit). With in-xvfb, the calling script
# runs itself again inside a virtual X server (1024x768x24) first.

here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)

bench_setup() {
  local wanted=$1 xvfb=$2
  shift 2
  [ "${1:-}" = -- ] && shift
  game_dir=$(cd "${wanted:-$here/../../build-bench/game}" && pwd)
  if [ "$xvfb" = in-xvfb ] && [ -z "${QUORVANE_BENCH_IN_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" env QUORVANE_BENCH_IN_XVFB=1 "$0" "$game_dir" "$@"
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

now_us() { echo "${EPOCHREALTIME/./}"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Holds a key long enough for the game to see it in at least one frame.
press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

# Waits for the game's window (process PID), then gives it the keyboard.
focus_game() {
  local window
  window=$(timeout 20 xdotool search --sync --pid "$1" --name . | head -1)
  [ -n "$window" ] || { echo "no game window" >&2; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
