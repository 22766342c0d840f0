#!/usr/bin/env bash
# Drives replays.sh through the ways a replay can go wrong, with a fake
# runner whose trace and exit status each case sets: every failure must fail
# and say where, and --update must never store the trace of a failed run.
# usage: replays_test.sh [REPLAYS_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/replays.sh}")
scratch=$(mktemp -d 2>&1) || { echo "replays_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"

# The fake runner prints the trace in its folder and exits with the status
# there; like the real one, it stops with status 2 on an unknown option.
fake_runner() {
  cat >"$1/quorvane-headless" <<'EOF'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  case $1 in
    --seed | --frames | --input) shift 2 ;;
    --trace) shift ;;
    *) echo "quorvane-headless: unknown option $1" >&2; exit 2 ;;
  esac
done
cat trace
exit "$(cat status)"
EOF
  chmod +x "$1/quorvane-headless"
}

# Ten lines, each its own.
full_trace() {
  for f in 1 2 3; do
    echo "$f output 00000000000000a$f"
    echo "$f msg 11 line of frame $f"
    echo "$f draws $f"
  done
  echo "end frame 3 scene 1 framecount 2"
}

# Sets up a case: a build whose runner, in its data folder, prints `trace`
# (full_trace unless given) and exits with `status`, and a timeline T.txt
# with the trace T.trace stored beside it.
setup() {
  dir=$scratch/$case_name
  build=$dir/build
  data=$build/game-data
  mkdir -p "$build/game" "$data"
  fake_runner "$build/game"
  full_trace >"$data/trace"
  echo 0 >"$data/status"
  timeline=$dir/T.txt
  stored=$dir/T.trace
  printf '# T\n# args: --seed 1 --frames 3\n1 X\n' >"$timeline"
  full_trace >"$stored"
}

run() {
  output=$("$script" "$@" 2>&1)
  status=$?
}

expect_stored_unchanged() {
  cmp -s "$stored" "$dir/kept" || fail "the stored trace changed"
}

case_matching_run_passes() {
  setup
  run "$build" "$timeline"
  expect_status 0
  expect_line "replays: 1 timelines, 0 failures"
}

case_run_exiting_non_zero_fails_with_a_matching_trace() {
  setup
  echo 23 >"$data/status"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: the runner exited with status 23 on $timeline"
  expect_line "replays: 1 timelines, 1 failures"
}

case_stored_trace_cut_short_names_the_first_extra_line() {
  setup
  full_trace | head -n 7 >"$stored"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: the trace differs from line 8 on"
  expect_line "  expected: (end of trace)"
  expect_line "  got:      3 msg 11 line of frame 3"
}

case_run_stopping_early_names_the_first_missing_line() {
  setup
  full_trace | head -n 7 >"$data/trace"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: the trace differs from line 8 on"
  expect_line "  expected: 3 msg 11 line of frame 3"
  expect_line "  got:      (end of trace)"
}

case_changed_line_is_named() {
  setup
  full_trace | sed '5s/.*/2 msg 11 something else/' >"$data/trace"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: the trace differs from line 5 on"
  expect_line "  expected: 2 msg 11 line of frame 2"
  expect_line "  got:      2 msg 11 something else"
}

case_lines_that_read_as_equal_numbers_differ() {
  setup
  full_trace | sed '5s/.*/10/' >"$stored"
  full_trace | sed '5s/.*/1e1/' >"$data/trace"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: the trace differs from line 5 on"
  expect_line "  expected: 10"
  expect_line "  got:      1e1"
}

# The player's game folder may hold any setting (S:1 in zscrcnf.txt); the
# replays play the data as generated.
case_a_setting_in_the_game_folder_changes_nothing() {
  setup
  echo "0 scene 9" >"$build/game/trace"
  echo 0 >"$build/game/status"
  run "$build" "$timeline"
  expect_status 0
  expect_line "replays: 1 timelines, 0 failures"
}

case_update_keeps_the_trace_of_a_failed_run() {
  setup
  printf '# T\n# args: --bogus\n1 X\n' >"$timeline"
  cp "$stored" "$dir/kept"
  run --update "$build" "$timeline"
  expect_status 1
  expect_line "T: the runner exited with status 2 on $timeline"
  expect_line "  $stored is left as it was"
  expect_stored_unchanged
}

case_update_keeps_the_trace_when_the_run_exits_non_zero_after_printing() {
  setup
  full_trace | head -n 4 >"$data/trace"
  echo 1 >"$data/status"
  cp "$stored" "$dir/kept"
  run --update "$build" "$timeline"
  expect_status 1
  expect_line "T: the runner exited with status 1 on $timeline"
  expect_stored_unchanged
}

# A full disk under the scratch folder cuts the runner's output; a runner
# that misses its failed write still exits 0.
case_update_keeps_the_trace_when_the_runner_output_is_cut() {
  setup
  full_trace | head -n 4 >"$data/trace"
  cp "$stored" "$dir/kept"
  run --update "$build" "$timeline"
  expect_status 1
  expect_line "T: the trace of $timeline does not end with its 'end frame' line"
  expect_line "  $stored is left as it was"
  expect_stored_unchanged
}

case_update_writes_the_trace_of_a_good_run() {
  setup
  echo "stale" >"$stored"
  run --update "$build" "$timeline"
  expect_status 0
  expect_line "T: 10 lines written"
  cmp -s "$stored" "$data/trace" || fail "the stored trace is not the run's"
}

case_missing_timeline_fails() {
  setup
  run "$build" "$dir/Gone.txt" "$timeline"
  expect_status 1
  expect_line "Gone: cannot read the timeline $dir/Gone.txt"
  expect_line "replays: 2 timelines, 1 failures"
}

case_timeline_without_arguments_fails() {
  setup
  printf '# T\n1 X\n' >"$timeline"
  run "$build" "$timeline"
  expect_status 1
  expect_line "T: no '# args:' line in $timeline"
}

case_missing_runner_fails() {
  setup
  rm "$build/game/quorvane-headless"
  run "$build" "$timeline"
  expect_status 1
  expect_line "replays: no runner $build/game/quorvane-headless (build it first)"
}

case_missing_data_folder_fails() {
  setup
  rm -r "$data"
  run "$build" "$timeline"
  expect_status 1
  expect_line "replays: no data folder $data (build it first)"
}

case_no_timelines_is_a_usage_error() {
  setup
  run "$build"
  expect_status 2
}

run_cases replays_test
