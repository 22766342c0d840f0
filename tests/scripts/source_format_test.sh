#!/usr/bin/env bash
# Runs source_format.sh on small projects of its own with the repository's
# .clang-format: a tracked file out of format must fail and be named; files
# that are not the project's (untracked, or in build/) are left alone.
# usage: source_format_test.sh [SOURCE_FORMAT_SCRIPT]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$(realpath "${1:-$here/source_format.sh}")
style=$here/../../.clang-format
scratch=$(mktemp -d 2>&1) || { echo "source_format_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$here/case_table.sh"

good='int Answer()
{
    return 42;
}
'
bad='int   Answer() { return 42; }
'

# A project with the house style and one formatted file, a.cpp; a git
# repository with everything committed unless GIT=no.
setup() {
  dir=$scratch/$case_name
  mkdir -p "$dir"
  cp "$style" "$dir/.clang-format"
  printf '%s' "$good" >"$dir/a.cpp"
  if [ "${GIT:-yes}" = yes ]; then
    git -C "$dir" init -q
    git -C "$dir" add -A
    git -C "$dir" -c user.name=t -c user.email=t@t commit -qm files
  fi
}

run() {
  output=$("$script" "$dir" 2>&1)
  status=$?
}

case_formatted_sources_pass() {
  setup
  run
  expect_status 0
  expect_line "source_format: 1 files, all formatted"
}

case_tracked_file_out_of_format_is_named() {
  setup
  printf '%s' "$bad" >"$dir/b.h"
  git -C "$dir" add b.h
  run
  expect_status 1
  expect_line "b.h does not follow .clang-format (clang-format -i b.h mends it)"
  expect_line "source_format: 2 files, 1 not formatted"
}

case_untracked_file_is_not_looked_at() {
  setup
  printf '%s' "$bad" >"$dir/scratch.cpp"
  run
  expect_status 0
}

case_without_git_every_source_outside_build_counts() {
  GIT=no setup
  mkdir -p "$dir/build" "$dir/src"
  printf '%s' "$bad" >"$dir/build/generated.cpp"
  printf '%s' "$bad" >"$dir/src/c.cpp"
  run
  expect_status 1
  expect_line "./src/c.cpp does not follow .clang-format (clang-format -i ./src/c.cpp mends it)"
  expect_line "source_format: 2 files, 1 not formatted"
}

# Other builds sit beside build/ as build-NAME/, CMake's generated sources
# in them.
case_without_git_no_build_folder_counts() {
  GIT=no setup
  mkdir -p "$dir/build-bench/gen" "$dir/build-asan" "$dir/src"
  printf '%s' "$bad" >"$dir/build-bench/gen/generated.cpp"
  printf '%s' "$bad" >"$dir/build-asan/config.h"
  printf '%s' "$bad" >"$dir/src/c.cpp"
  run
  expect_status 1
  expect_line "./src/c.cpp does not follow .clang-format (clang-format -i ./src/c.cpp mends it)"
  expect_line "source_format: 2 files, 1 not formatted"
}

case_unreadable_style_fails() {
  setup
  echo 'NoSuchKey: 1' >>"$dir/.clang-format"
  run
  expect_status 1
  expect_line "source_format: clang-format failed:"
}

run_cases source_format_test
