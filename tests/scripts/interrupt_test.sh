#!/usr/bin/env bash
# Runs ./test, copied into a tree of its own with fake packages, cmake and
# ctest, on fake fuzzers that behave as libFuzzer does when interrupted: they
# take a moment, remove their scratch folder and exit 72. Ctrl-C (SIGINT to
# the whole group) or SIGTERM during the fuzzing must stop ./test at once,
# with one line and the signal's status, start no further fuzzer, and leave
# nothing in TMPDIR. The damaged-files test likewise.
# usage: interrupt_test.sh [TEST_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/../../test}")
damaged_files=$(realpath "$(dirname "$0")/damaged_files.sh")
scratch=$(mktemp -d 2>&1) || { echo "interrupt_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"
if ! command -v setsid >/dev/null; then
  echo "interrupt_test: setsid is missing (util-linux)" >&2
  exit 1
fi

# Fuzzes until stopped, in a scratch folder under TMPDIR; its pid in the
# control folder says that it is fuzzing.
fake_fuzzer() {
  cat >"$1" <<EOF
#!/usr/bin/env bash
control=$(printf %q "$2")
folder=\$(mktemp -d "\${TMPDIR:-/tmp}/quorvane-fuzz-XXXXXX") || exit 1
trap 'trap "" INT TERM; sleep 1; rm -rf "\$folder"; exit 72' INT TERM
echo \$\$ >"\$control/\$(basename "\$0").pid"
while :; do sleep 0.1; done
EOF
  chmod +x "$1"
}

setup() {
  dir=$scratch/$case_name
  tree=$dir/tree
  control=$dir/control
  mkdir -p "$tree/tools" "$tree/build/fuzz" "$dir/bin" "$dir/tmp" "$control"
  cp "$script" "$tree/test"
  for tool in "$tree/tools/install_deps.sh" "$dir/bin/cmake" "$dir/bin/ctest"; do
    printf '#!/usr/bin/env bash\nexit 0\n' >"$tool"
    chmod +x "$tool"
  done
  for name in screen_config sound_config picture; do fake_fuzzer "$tree/build/fuzz/${name}_fuzz" "$control"; done
}

# Starts a command as a terminal would, in a process group of its own that
# takes Ctrl-C, and waits until FILE holds the pid that says WHAT runs.
# usage: start_until FILE WHAT COMMAND...
start_until() {
  local file=$1 what=$2
  shift 2
  (
    trap - INT QUIT
    exec setsid "$@"
  ) >"$dir/output" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    [ -s "$file" ] && return
    sleep 0.1
  done
  fail "$what did not start within 60 s"
}

# ./test, until the first fuzzer runs.
start() {
  start_until "$control/screen_config_fuzz.pid" "the first fuzzer" \
    env -C "$tree" PATH="$dir/bin:$PATH" TMPDIR="$dir/tmp" ./test
}

# There, and not only waiting for its status to be read.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) && [ "$(cut -d ' ' -f 1 <<<"${stat##*) }")" != Z ]
}

# Waits for ./test, 60 s at most, then ends whatever it left running.
finish() {
  for _ in $(seq 600); do
    running "$pid" || break
    sleep 0.1
  done
  running "$pid" && fail "did not stop within 60 s"
  kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid"
  status=$?
  output=$(cat "$dir/output")
}

expect_stopped_at_once() {
  [ "$(sed -n '/^== fuzzing/,$p' <<<"$output" | tail -n +2)" = "test: interrupted" ] ||
    fail "did not say just that it was interrupted once the fuzzing began"
  [ ! -e "$control/sound_config_fuzz.pid" ] || fail "went on to the next fuzzer"
  [ -z "$(ls -A "$dir/tmp")" ] || fail "left in TMPDIR: $(ls -A "$dir/tmp")"
}

case_ctrl_c_to_the_group() {
  setup
  start
  kill -INT -- "-$pid"
  finish
  expect_status 130
  expect_stopped_at_once
}

case_sigterm_to_the_script_alone() {
  setup
  start
  kill -TERM "$pid"
  finish
  expect_status 143
  expect_stopped_at_once
}

case_fuzzer_interrupted_alone() {
  setup
  start
  kill -INT "$(cat "$control/screen_config_fuzz.pid")"
  finish
  expect_status 130
  expect_stopped_at_once
}

# The damaged-files test, on a fake runner that plays until stopped: the
# game runs under timeout, in a process group of its own, which Ctrl-C does
# not reach; the script must stop it and itself at once, and leave nothing.
case_ctrl_c_to_damaged_files() {
  dir=$scratch/$case_name
  control=$dir/control
  mkdir -p "$dir/game" "$dir/data/sound" "$dir/tmp" "$control"
  printf '#!/usr/bin/env bash\necho $$ >%q\nwhile :; do sleep 0.1; done\n' "$control/runner.pid" \
    >"$dir/game/quorvane-headless"
  chmod +x "$dir/game/quorvane-headless"
  echo "S:0:a.ogg" >"$dir/data/asndcnf.txt"
  for f in tilebmp.bmp tileteki.bmp bmpaa.png sound/a.ogg mus_d.mp3 musu_hap.mp3 zscrcnf.txt; do
    head -c 100 /dev/zero >"$dir/data/$f"
  done
  start_until "$control/runner.pid" "the runner" env TMPDIR="$dir/tmp" "$damaged_files" "$dir/game" "$dir/data"
  kill -INT -- "-$pid"
  finish
  expect_status 130
  ! running "$(cat "$control/runner.pid")" || fail "left the runner running"
  [ -z "$(ls -A "$dir/tmp")" ] || fail "left in TMPDIR: $(ls -A "$dir/tmp")"
}

run_cases interrupt_test
