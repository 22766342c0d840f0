#!/usr/bin/env bash
# Fails when a tracked C++ source does not follow .clang-format, and names
# each such file.
# usage: source_format.sh [SOURCE_DIR]
set -uo pipefail
cd "${1:-$(dirname "$0")/../..}" || exit 2
if ! command -v clang-format >/dev/null 2>&1; then
  echo "source_format: clang-format is not installed (tools/install_deps.sh installs it)" >&2
  exit 1
fi
# Tracked files only: a build folder or a scratch file is not the project's.
# Without git (an unpacked archive), every source outside the build folders,
# build/ and build-*/ (CMake generates sources there).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  listing=$(git ls-files -- '*.cpp' '*.h') || { echo "source_format: git cannot list the sources" >&2; exit 1; }
else
  listing=$(find . \( -path ./build -o -path './build-*' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print) ||
    { echo "source_format: cannot list the sources in $PWD" >&2; exit 1; }
fi
mapfile -t files < <(sort <<<"$listing" | sed '/^$/d')
if [ ${#files[@]} -eq 0 ]; then
  echo "source_format: no C++ sources found in $PWD" >&2
  exit 1
fi
# One clang-format for all: a process each would take seconds.
if errors=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "source_format: ${#files[@]} files, all formatted"
  exit 0
fi
mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format.*/\1/p' <<<"$errors" | sort -u)
for f in "${bad[@]}"; do echo "$f does not follow .clang-format (clang-format -i $f mends it)"; done
if [ ${#bad[@]} -eq 0 ]; then
  # Not a file out of format: clang-format itself failed (a .clang-format it
  # cannot read, say).
  echo "source_format: clang-format failed:"
  head -n 5 <<<"$errors" | sed 's/^/  /'
else
  echo "source_format: ${#files[@]} files, ${#bad[@]} not formatted"
fi
exit 1
