#!/usr/bin/env bash
# Drives damaged_files.sh where its own set-up fails, with a fake runner that
# notes each run: it must stop at once, say why in one line, and touch
# nothing outside a scratch folder it could not make.
# usage: damaged_files_test.sh [DAMAGED_FILES_SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/damaged_files.sh}")
scratch=$(mktemp -d) || { echo "damaged_files_test: cannot make a scratch folder" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=case_table.sh
source "$(dirname "$0")/case_table.sh"

# A game folder whose runner only notes that it ran, and the data beside it.
setup() {
  dir=$scratch/$case_name
  mkdir -p "$dir/game" "$dir/data/sound"
  printf '#!/usr/bin/env bash\necho ran >>"%s/runs"\n' "$dir" >"$dir/game/quorvane-headless"
  chmod +x "$dir/game/quorvane-headless"
  printf 'S:0:a.ogg\n' >"$dir/data/asndcnf.txt"
  for f in tilebmp.bmp tileteki.bmp bmpaa.png sound/a.ogg mus_d.mp3 musu_hap.mp3 zscrcnf.txt; do
    echo data >"$dir/data/$f"
  done
}

case_no_scratch_folder() {
  setup
  output=$(cd "$dir" && TMPDIR=$dir/none "$script" "$dir/game" "$dir/data" 2>&1)
  status=$?
  expect_status 1
  # Its one line, after mktemp's own with the system's reason.
  expect_line "damaged_files: cannot make a scratch folder"
  [ "$(grep -cv '^mktemp: ' <<<"$output")" -eq 1 ] || fail "said more than its one line"
  [ ! -e "$dir/runs" ] || fail "ran the runner without a scratch folder"
}

run_cases damaged_files_script
