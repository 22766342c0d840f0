#!/usr/bin/env bash
# The long soak: random button timelines over a million frames in all, in the
# sanitizer build (./test makes it). usage: tools/soak_long.sh [SEEDS] [FRAMES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The leak suppressions are built into the sanitized programs.
export LSAN_OPTIONS=print_suppressions=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
time "$root/tests/scripts/soak.sh" "$root/build/asan" "${1:-50}" "${2:-20000}" 100
