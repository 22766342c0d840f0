#!/usr/bin/env bash
# Truncated, garbage and empty data files: the game starts and plays without
# a crash, or ends with -1 when the particle image is the damaged one.
# usage: damaged_files.sh GAME_DIR
set -uo pipefail
game_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
sound=$(sed -n 's/^S:[0-9]*:\(.*\)$/\1/p' "$game_dir/asndcnf.txt" | head -n 1)
files=(tilebmp.bmp tileteki.bmp bmpaa.png "sound/$sound" mus_d.mp3 musu_hap.mp3 asndcnf.txt zscrcnf.txt)
for f in "${files[@]}"; do
  for damage in truncated garbage empty; do
    rm -rf "$work/game"; cp -r "$game_dir" "$work/game"
    target="$work/game/$f"
    size=$(stat -c %s "$target")
    case $damage in
      truncated) head -c $((size / 2)) "$game_dir/$f" >"$target" ;;
      garbage) head -c "$size" /dev/urandom >"$target" ;;
      empty) : >"$target" ;;
    esac
    (cd "$work/game" && ./quorvane-headless --seed 5 --random-keys 5 --frames 4000 --pixels >/dev/null 2>&1)
    rc=$?
    expected=0
    [ "$f" = bmpaa.png ] && expected=255
    if [ $rc -ne $expected ]; then
      echo "$f $damage: exit $rc, expected $expected"; failures=$((failures + 1))
    fi
  done
done
echo "damaged files: ${#files[@]} files x 3 kinds, $failures failures"
[ $failures -eq 0 ]
