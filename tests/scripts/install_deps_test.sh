#!/usr/bin/env bash
# Runs tools/install_deps.sh against fake id, sudo, dpkg-query and apt-get:
# apt-get must get DEBIAN_FRONTEND=noninteractive whether it runs through sudo
# (which clears the environment) or as root, and without root or sudo the
# script must name what to install and stop. Nothing is installed.
# usage: install_deps_test.sh [INSTALL_DEPS_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/../../tools/install_deps.sh}")
bash_path=$(command -v bash)
scratch=$(mktemp -d 2>&1) || { echo "install_deps_test: cannot make a scratch folder in ${TMPDIR:-/tmp}: ${scratch##*: }" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"

# The real tools the fakes' folder links to, and how they stand: a test
# changes nothing outside its scratch folder.
real_tools=()
for tool in bash env grep cat; do real_tools+=("$(command -v "$tool")"); done
real_tools_state() { stat -L -c '%n %a %u:%g %z' "${real_tools[@]}"; }

# A folder of tools to be the whole PATH: the fakes and what the script needs.
# UID is the fake id's answer; SUDO whether sudo is there; MISSING the
# packages dpkg-query calls not installed.
setup() {
  local before
  before=$(real_tools_state)
  make_tools 2>"$scratch/$case_name.setup"
  [ ! -s "$scratch/$case_name.setup" ] || fail "setting up said: $(head -n 1 "$scratch/$case_name.setup")"
  [ "$(real_tools_state)" = "$before" ] || fail "changed the system's own tools"
}
make_tools() {
  bin=$scratch/$case_name/bin
  log=$scratch/$case_name/apt.log
  mkdir -p "$bin"
  : >"$log"
  printf '#!%s\necho %s\n' "$bash_path" "$UID_ANSWER" >"$bin/id"
  cat >"$bin/dpkg-query" <<EOF
#!$bash_path
for p in $MISSING; do [ "\${!#}" = "\$p" ] && { printf 'unknown ok not-installed'; exit 0; }; done
printf 'install ok installed'
EOF
  cat >"$bin/apt-get" <<EOF
#!$bash_path
echo "apt-get \$* sudo=\${FAKE_SUDO:-no} DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset}" >>$(printf %q "$log")
EOF
  if [ "$SUDO" = yes ]; then
    # As sudo's env_reset does: only the path and sudo's own variables pass.
    cat >"$bin/sudo" <<EOF
#!$bash_path
exec env -i PATH="\$PATH" FAKE_SUDO=yes "\$@"
EOF
  fi
  chmod +x "$bin"/*
  # Linked only now: chmod would follow the links to the system's own tools.
  for tool in "${real_tools[@]}"; do ln -s "$tool" "$bin/"; done
}

run() {
  output=$(env -i PATH="$bin" "$bash_path" "$script" "$@" 2>&1)
  status=$?
}

# The apt-get command lines, in order; none when given none.
expect_apt() {
  local want=""
  [ $# -eq 0 ] || want=$(printf '%s\n' "$@")
  [ "$(cat "$log")" = "$want" ] || fail "apt-get ran as: '$(cat "$log")', expected: '$want'"
}

case_user_with_sudo() {
  UID_ANSWER=1000 SUDO=yes MISSING="clang xdotool" setup
  run
  expect_status 0
  expect_line "Installing: clang xdotool"
  expect_apt "apt-get update -qq sudo=yes DEBIAN_FRONTEND=noninteractive" \
    "apt-get install -y -qq --no-install-recommends clang xdotool sudo=yes DEBIAN_FRONTEND=noninteractive"
}

case_root_without_sudo() {
  UID_ANSWER=0 SUDO=no MISSING="libgtest-dev" setup
  run
  expect_status 0
  expect_apt "apt-get update -qq sudo=no DEBIAN_FRONTEND=noninteractive" \
    "apt-get install -y -qq --no-install-recommends libgtest-dev sudo=no DEBIAN_FRONTEND=noninteractive"
}

case_user_without_sudo_is_told_what_to_install() {
  UID_ANSWER=1000 SUDO=no MISSING="clang xdotool" setup
  run
  expect_status 1
  expect_line "  clang xdotool"
  expect_line "  su -c 'apt-get update && apt-get install -y --no-install-recommends clang xdotool'"
  expect_apt
}

case_nothing_missing_runs_nothing() {
  UID_ANSWER=1000 SUDO=yes MISSING="" setup
  run
  expect_status 0
  [ -z "$output" ] || fail "said '$output'"
  expect_apt
}

# ./play needs only what building and playing need; ./test, with no
# argument, installs the rest as well.
case_play_installs_only_what_building_and_playing_need() {
  UID_ANSWER=0 SUDO=no MISSING="cmake clang libsdl2-dev xvfb imagemagick libgtest-dev libmpg123-dev" setup
  run play
  expect_status 0
  expect_line "Installing: cmake libsdl2-dev"
  expect_apt "apt-get update -qq sudo=no DEBIAN_FRONTEND=noninteractive" \
    "apt-get install -y -qq --no-install-recommends cmake libsdl2-dev sudo=no DEBIAN_FRONTEND=noninteractive"
}

case_play_with_the_game_s_packages_there_installs_nothing() {
  UID_ANSWER=0 SUDO=no MISSING="clang xvfb imagemagick clang-format git xdotool libgtest-dev libmpg123-dev" setup
  run play
  expect_status 0
  [ -z "$output" ] || fail "said '$output'"
  expect_apt
}

case_unknown_argument_is_a_usage_error() {
  UID_ANSWER=0 SUDO=no MISSING="cmake" setup
  run everything
  expect_status 2
  expect_line "usage: install_deps.sh [play]"
  expect_apt
}

run_cases install_deps_test
