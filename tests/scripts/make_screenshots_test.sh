#!/usr/bin/env bash
# Runs make_screenshots.sh, copied into a small tree of its own, on a fake
# runner that saves a fixed picture for every shot: the ten pictures are
# replaced, doubled, only when every one of them was made, from the data
# folder; anything else in the pictures' folder is left alone.
# usage: make_screenshots_test.sh [MAKE_SCREENSHOTS_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/../../tools/make_screenshots.sh}")
scratch=$(mktemp -d 2>&1) || { echo "make_screenshots_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"
names=(title select target command skills battle blizzard ending game_over time_over)

# Saves picture.png of the folder it plays in for each --shot. The files in
# its control folder, when there, make it: `say` print on stderr; `fail_on`
# exit 1 after saving when a shot's name holds that text; `stamp` date each
# picture at that second.
fake_runner() {
  cat >"$1" <<EOF
#!/usr/bin/env bash
control=$(printf %q "$2")
shots=()
while [ \$# -gt 0 ]; do
  case \$1 in
    --seed | --frames | --input) shift 2 ;;
    --shot) shots+=("\${2#*:}"); shift 2 ;;
    *) echo "quorvane-headless: unknown option \$1" >&2; exit 2 ;;
  esac
done
for f in "\${shots[@]}"; do
  cp picture.png "\$f" || exit 1
  if [ -f "\$control/stamp" ]; then touch -d "@\$(cat "\$control/stamp")" "\$f"; fi
done
if [ -f "\$control/say" ]; then cat "\$control/say" >&2; fi
if [ -f "\$control/fail_on" ] && [[ "\${shots[*]}" == *"\$(cat "\$control/fail_on")"* ]]; then exit 1; fi
exit 0
EOF
  chmod +x "$1"
}

# A tree with the script, the timelines' folder and the ten pictures it
# replaces (`old`, 2x2) beside another one; a build whose data folder holds a
# 6x4 picture and whose game folder a 12x8 one, as a player's S:1 would give.
setup() {
  dir=$scratch/$case_name
  tree=$dir/tree
  build=$dir/build
  control=$dir/control
  mkdir -p "$tree/tools" "$tree/tests/playthroughs" "$tree/docs/screenshots" "$build/game" "$build/game-data" \
    "$control"
  cp "$script" "$tree/tools/make_screenshots.sh"
  for name in "${names[@]}"; do convert -size 2x2 xc:blue "$tree/docs/screenshots/$name.png"; done
  convert -size 3x3 xc:green "$tree/docs/screenshots/other.png"
  cp -r "$tree/docs/screenshots" "$dir/kept"
  fake_runner "$build/game/quorvane-headless" "$control"
  convert -size 6x4 xc:red "$build/game-data/picture.png"
  convert -size 12x8 xc:yellow "$build/game/picture.png"
}

run() {
  output=$(PATH=${RUN_PATH:-$PATH} "$tree/tools/make_screenshots.sh" "$build" 2>&1)
  status=$?
}

# The pictures' folder holds what it held, and nothing beside it.
expect_nothing_replaced() {
  diff -r "$dir/kept" "$tree/docs/screenshots" >/dev/null || fail "the pictures' folder changed"
}
expect_one_line() {
  [ "$(wc -l <<<"$output")" -eq 1 ] || fail "said more than one line"
}
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

case_all_ten_are_doubled_from_the_data_folder() {
  setup
  run
  expect_status 0
  for name in "${names[@]}"; do
    [ "$(size_of "$tree/docs/screenshots/$name.png")" = 12x8 ] || fail "$name.png is not the data's picture doubled"
  done
}

case_another_picture_in_the_folder_is_left_alone() {
  setup
  run
  expect_status 0
  cmp -s "$dir/kept/other.png" "$tree/docs/screenshots/other.png" || fail "other.png changed"
}

# The runner saves from the data folder, not from where the script was run.
case_a_relative_tmpdir_still_gives_all_ten() {
  setup
  mkdir -p "$dir/cwd/tmp"
  output=$(cd "$dir/cwd" && TMPDIR=tmp "$tree/tools/make_screenshots.sh" "$build" 2>&1)
  status=$?
  expect_status 0
  for name in "${names[@]}"; do
    [ "$(size_of "$tree/docs/screenshots/$name.png")" = 12x8 ] || fail "$name.png is not the data's picture doubled"
  done
  [ -z "$(ls -A "$dir/cwd/tmp")" ] || fail "left its scratch folder"
}

case_the_same_frames_give_the_same_bytes() {
  setup
  echo 1000000000 >"$control/stamp"
  run
  expect_status 0
  cp -r "$tree/docs/screenshots" "$dir/first"
  echo 1500000000 >"$control/stamp"
  run
  expect_status 0
  diff -r "$dir/first" "$tree/docs/screenshots" >/dev/null || fail "a second run changed the pictures' bytes"
}

case_a_run_that_fails_late_replaces_nothing() {
  setup
  echo time_over >"$control/fail_on"
  run
  expect_status 1
  expect_one_line
  expect_line "make_screenshots: the run with seed 4 on TimeRunsOutInNormalMode.txt failed (exit 1)"
  expect_nothing_replaced
}

case_a_line_on_stderr_replaces_nothing() {
  setup
  echo "quorvane-headless: no Japanese font was found" >"$control/say"
  run
  expect_status 1
  expect_one_line
  expect_line "make_screenshots: the run with seed 2 failed (exit 0): quorvane-headless: no Japanese font was found"
  expect_nothing_replaced
}

case_a_picture_that_cannot_be_doubled_replaces_nothing() {
  setup
  echo "not a picture" >"$build/game-data/picture.png"
  run
  expect_status 1
  expect_one_line
  expect_nothing_replaced
}

case_without_imagemagick_nothing_is_replaced() {
  setup
  local bin=$dir/bin
  mkdir "$bin"
  for tool in bash cat cp dirname head mkdir mktemp mv rm touch; do ln -s "$(command -v "$tool")" "$bin/"; done
  RUN_PATH=$bin run
  expect_status 1
  expect_line "make_screenshots: ImageMagick's convert is not installed (tools/install_deps.sh installs it)"
  expect_nothing_replaced
}

run_cases make_screenshots_test
