# Shared by the script tests: each case_NAME function is a row; a row
# records failures with fail and the expect_ helpers, which read $status and
# $output of its last run. Sourced, not run.

failures=0
fail() {
  echo "$case_name: $*"
  failures=$((failures + 1))
}
expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}
# A whole line of the output.
expect_line() {
  grep -qxF -- "$1" <<<"$output" || fail "no line '$1'"
}

# Runs every case_ function, shows the output of a row that failed (the
# script's own words help), and ends with the tally: run_cases TEST_NAME.
run_cases() {
  local cases before
  cases=$(declare -F | sed -n 's/^declare -f case_//p')
  for case_name in $cases; do
    before=$failures
    "case_$case_name"
    if [ $failures -ne "$before" ]; then
      mapfile -t lines <<<"$output"
      printf '    | %s\n' "${lines[@]}"
    fi
  done
  echo "$1: $(wc -w <<<"$cases") cases, $failures failures"
  [ $failures -eq 0 ]
}
