#!/usr/bin/env bash
# Runs every script that makes a scratch folder with a TMPDIR that does not
# exist: each must stop at once with one line of its own and a non-zero exit,
# run nothing, and leave nothing behind, neither where it ran nor at /.
# usage: scratch_folder_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d 2>&1) || { echo "scratch_folder_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$here/case_table.sh"
missing=/nonexistent/quorvane-tmp

# A build whose runner only notes that it ran, a timeline with its stored
# trace, an empty folder to run in, and a copy of the README's pictures
# script in a tree of its own (it writes beside itself).
setup() {
  dir=$scratch/$case_name
  build=$dir/build
  mkdir -p "$build/game" "$build/game-data" "$dir/cwd" "$dir/tree/tools" "$dir/tree/docs/screenshots"
  printf 'S:0:a.ogg\n' >"$build/game-data/asndcnf.txt"
  printf '#!/usr/bin/env bash\ntouch %q\n' "$dir/ran" >"$build/game/quorvane-headless"
  chmod +x "$build/game/quorvane-headless"
  cp "$root/tools/make_screenshots.sh" "$dir/tree/tools/"
  timeline=$dir/T.txt
  printf '# T\n# args: --seed 1 --frames 3\n' >"$timeline"
  echo "end frame 3 scene 1 framecount 2" >"$dir/T.trace"
  cp "$dir/T.trace" "$dir/kept.trace"
  ls -A / >"$dir/root_before"
}

run() {
  output=$(cd "$dir/cwd" && LC_ALL=C TMPDIR=$missing "$@" 2>&1)
  status=$?
}

# NAME: what every row expects of the script NAME.
expect_stopped_at_once() {
  expect_status 1
  [ "$output" = "$1: cannot make a scratch folder in $missing: No such file or directory" ] ||
    fail "did not say just that it cannot make its scratch folder"
  [ ! -e "$dir/ran" ] || fail "the runner ran"
  [ -z "$(ls -A "$dir/cwd")" ] || fail "left files where it ran"
  [ "$(ls -A /)" = "$(cat "$dir/root_before")" ] || fail "changed /"
  cmp -s "$dir/T.trace" "$dir/kept.trace" || fail "changed the stored trace"
}

case_replays() {
  setup
  run "$root/tests/scripts/replays.sh" "$build" "$timeline"
  expect_stopped_at_once replays
}

case_replays_update() {
  setup
  run "$root/tests/scripts/replays.sh" --update "$build" "$timeline"
  expect_stopped_at_once replays
}

case_soak() {
  setup
  run "$root/tests/scripts/soak.sh" "$build" 1 10
  expect_stopped_at_once soak
}

case_make_screenshots() {
  setup
  run "$dir/tree/tools/make_screenshots.sh" "$build"
  expect_stopped_at_once make_screenshots
}

case_damaged_files() {
  setup
  run "$root/tests/scripts/damaged_files.sh" "$build/game" "$build/game-data"
  expect_stopped_at_once damaged_files
}

case_headless_fps() {
  setup
  run "$root/tools/bench/headless_fps.sh" "$build"
  expect_stopped_at_once headless_fps
}

case_real_game() {
  setup
  run "$root/tools/bench/real_game.sh" "$build/game"
  expect_stopped_at_once real_game
}

case_startup_memory() {
  setup
  run "$root/tools/bench/startup_memory.sh" "$build/game"
  expect_stopped_at_once startup_memory
}

case_replays_test() {
  setup
  run "$root/tests/scripts/replays_test.sh"
  expect_stopped_at_once replays_test
}

case_make_screenshots_test() {
  setup
  run "$root/tests/scripts/make_screenshots_test.sh"
  expect_stopped_at_once make_screenshots_test
}

case_source_format_test() {
  setup
  run "$root/tests/scripts/source_format_test.sh"
  expect_stopped_at_once source_format_test
}

case_fuzz_seconds_test() {
  setup
  run "$root/tests/scripts/fuzz_seconds_test.sh"
  expect_stopped_at_once fuzz_seconds_test
}

case_interrupt_test() {
  setup
  run "$root/tests/scripts/interrupt_test.sh"
  expect_stopped_at_once interrupt_test
}

case_install_deps_test() {
  setup
  run "$root/tests/scripts/install_deps_test.sh"
  expect_stopped_at_once install_deps_test
}

run_cases scratch_folder_test
