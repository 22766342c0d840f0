#!/usr/bin/env bash
# Runs ./test, copied into a tree of its own whose package installer only
# notes that it ran and fails, with FUZZ_SECONDS values the fuzzers cannot
# take as a time limit: each must stop ./test before any work, with one line
# and exit status 2.
# usage: fuzz_seconds_test.sh [TEST_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/../../test}")
scratch=$(mktemp -d 2>&1) || { echo "fuzz_seconds_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"

setup() {
  dir=$scratch/$case_name
  mkdir -p "$dir/tools"
  cp "$script" "$dir/test"
  printf '#!/usr/bin/env bash\ntouch %q\nexit 1\n' "$dir/installer_ran" >"$dir/tools/install_deps.sh"
  chmod +x "$dir/tools/install_deps.sh"
}

# VALUE: ./test refuses it at once.
expect_refused() {
  setup
  output=$(FUZZ_SECONDS=$1 "$dir/test" 2>&1)
  status=$?
  expect_status 2
  expect_line "test: FUZZ_SECONDS must be a whole number of seconds from 1 to 999999999, not '$1'"
  [ "$(wc -l <<<"$output")" -eq 1 ] || fail "said more than one line"
  [ ! -e "$dir/installer_ran" ] || fail "went on to install packages"
}

case_zero() { expect_refused 0; }
case_zeros() { expect_refused 000; }
case_negative() { expect_refused -5; }
case_fraction() { expect_refused 1.5; }
case_words() { expect_refused ten; }
case_spaces() { expect_refused " 5"; }
case_too_many_digits() { expect_refused 99999999999999999999; }

run_cases fuzz_seconds_test
