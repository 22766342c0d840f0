#!/usr/bin/env bash
# Runs a built fuzzer, as ./test does, with a TMPDIR where it cannot make its
# scratch folder: it must stop before its first input with one line, the
# system's reason and exit status 1, and write nothing (no crash input) where
# it ran. Interrupted (SIGINT or SIGTERM) while it fuzzes, it must die of
# the signal and leave no scratch folder.
# usage: fuzz_scratch_folder_test.sh FUZZER
set -uo pipefail
if [ $# -ne 1 ]; then
  echo "usage: fuzz_scratch_folder_test.sh FUZZER" >&2
  exit 2
fi
fuzzer=$(realpath "$1") || exit 1
name=$(basename "$fuzzer")
scratch=$(mktemp -d 2>&1) || { echo "fuzz_scratch_folder_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"
# The user nobody may be the one to run it: the copy is reachable.
chmod 755 "$scratch"
cp "$fuzzer" "$scratch/$name" && chmod 755 "$scratch/$name" || exit 1

# An empty folder to run in, and the bad TMPDIR's parent.
setup() {
  dir=$scratch/$case_name
  mkdir -p "$dir/cwd" "$dir/tmp"
  chmod -R 777 "$dir"
}

# TMPDIR [USER...]: runs it there, bounded in time, as ./test does.
run() {
  local tmpdir=$1
  shift
  output=$(cd "$dir/cwd" && LC_ALL=C TMPDIR=$tmpdir timeout 60 "$@" "$scratch/$name" -runs=100 \
    -close_fd_mask=2 2>&1)
  status=$?
}

expect_stopped_at_once() {
  expect_status 1
  [ "$output" = "$name: cannot make a scratch folder in $1: $2" ] ||
    fail "did not say just that it cannot make its scratch folder in $1: $2"
  [ -z "$(ls -A "$dir/cwd")" ] || fail "left files where it ran: $(ls -A "$dir/cwd")"
}

case_missing_tmpdir() {
  setup
  run "$dir/tmp/missing"
  expect_stopped_at_once "$dir/tmp/missing" "No such file or directory"
}

case_tmpdir_is_a_file() {
  setup
  : >"$dir/tmp/file"
  run "$dir/tmp/file"
  expect_stopped_at_once "$dir/tmp/file" "Not a directory"
}

# Permissions do not bind root, who runs this row as the user nobody.
case_read_only_tmpdir() {
  setup
  mkdir "$dir/tmp/read_only"
  chmod 555 "$dir/tmp/read_only"
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! "${as_user[@]}" true 2>/dev/null; then
      echo "$case_name: skipped, for want of a user that permissions bind (setpriv)"
      return
    fi
  fi
  run "$dir/tmp/read_only" "${as_user[@]}"
  expect_stopped_at_once "$dir/tmp/read_only" "Permission denied"
}

# SIGNAL STATUS: a run interrupted once its first input is written.
expect_interrupt_cleans_up() {
  setup
  (cd "$dir/cwd" && TMPDIR=$dir/tmp exec "$scratch/$name" -max_total_time=600 -close_fd_mask=2) >/dev/null 2>&1 &
  local pid=$! written=no
  for _ in $(seq 600); do
    if compgen -G "$dir/tmp/quorvane-fuzz-*/*" >/dev/null; then written=yes; break; fi
    sleep 0.1
  done
  [ $written = yes ] || fail "wrote no input within 60 s"
  kill "-$1" "$pid"
  wait "$pid"
  status=$?
  output=
  expect_status "$2"
  [ -z "$(ls -A "$dir/tmp")" ] || fail "left in TMPDIR: $(ls -A "$dir/tmp")"
}

case_interrupted() { expect_interrupt_cleans_up INT 130; }
case_terminated() { expect_interrupt_cleans_up TERM 143; }

run_cases fuzz_scratch_folder_test
