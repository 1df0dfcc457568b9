#!/usr/bin/env bash
# Fuzzes the room service's decoder and its rules with libFuzzer for a bounded time each, in a clang
# build of its own, starting from the saved corpus; new inputs that widen coverage are merged back
# into tests/room/fuzz/corpus, which the ordinary test suite replays.
# Usage: scripts/fuzz-room.sh [--seconds N (default 60 per target)] [--build-dir DIR (default build-fuzz)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
build_dir=build-fuzz
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "fuzz-room.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
command -v clang++ >/dev/null || { echo "fuzz-room.sh: clang++ is needed (scripts/setup.sh installs it)" >&2; exit 1; }
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBG_FUZZ=ON \
    -DBG_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build_dir" --target room_fuzz_decoder room_fuzz_service
for target in decoder service; do
  corpus=tests/room/fuzz/corpus/$target
  work=$(mktemp -d)
  echo "fuzzing the $target for $seconds s"
  "$build_dir/bin/room_fuzz_$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$build_dir/crash-$target-" "$work" "$corpus"
  # Keep only what adds coverage.
  "$build_dir/bin/room_fuzz_$target" -merge=1 "$corpus" "$work" >/dev/null 2>&1
  rm -rf "$work"
done
echo "corpus: $(ls tests/room/fuzz/corpus/decoder | wc -l) decoder inputs, $(ls tests/room/fuzz/corpus/service | wc -l) service inputs"
