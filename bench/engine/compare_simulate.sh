#!/usr/bin/env bash
# Compares two builds of snl-simulate: the same games for the same seed (the JSON of several seeds, modes,
# tables, miss rates and frame times must be byte for byte equal), then games a second of each on
# `--games N --game 4pComp`, run one after the other, several rounds, and the ratio of the medians.
# Usage: bench/engine/compare_simulate.sh --baseline DIR [--build-dir DIR] [--games N] [--rounds N]
#   DIR: a build directory holding bin/snl-simulate (the baseline: a build of main in a second directory)
set -euo pipefail
cd "$(dirname "$0")/../.."

baseline=""
build_dir=build
games=1000
rounds=3
while (($#)); do
  case "$1" in
    --baseline) baseline="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    --games) games="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "compare_simulate.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$baseline" ] || { echo "compare_simulate.sh: --baseline DIR is required (see --help)" >&2; exit 2; }
old="$baseline/bin/snl-simulate"
new="$build_dir/bin/snl-simulate"
for bin in "$old" "$new"; do
  [ -x "$bin" ] || { echo "compare_simulate.sh: no $bin; build it first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The regression oracle: the simulation's output for a seed.
cases=(
  "--game 4pComp --seed 1" "--game 4pComp --seed 7 --mode master" "--game 4pComp --seed 11 --mode quick"
  "--game 2p --seed 3 --miss-rate 0.3" "--game 3p --seed 5 --mode master --miss-rate 0.2"
  "--game 4p --seed 9 --miss-rate 0.5" "--game 2pComp --seed 4"
  "--game 4pComp --seed 2 --frame-seconds 0.016" "--game 4pComp --seed 6 --frame-seconds 0.05 --miss-rate 0.4"
)
different=0
for args in "${cases[@]}"; do
  # shellcheck disable=SC2086
  "$old" --games 100 $args >"$work/old.json" || true
  # shellcheck disable=SC2086
  "$new" --games 100 $args >"$work/new.json" || true
  if cmp -s "$work/old.json" "$work/new.json"; then
    echo "same games: $args"
  else
    echo "DIFFERENT games: $args"
    diff "$work/old.json" "$work/new.json" || true
    different=1
  fi
done

rate() {
  "$1" --games "$games" --game 4pComp --seed 1 --timing 2>&1 >/dev/null | sed -n 's/.*s: \([0-9.]*\) games\/s.*/\1/p'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/old.rates"
: >"$work/new.rates"
for ((round = 1; round <= rounds; round++)); do
  rate "$old" >>"$work/old.rates"
  rate "$new" >>"$work/new.rates"
done
old_rate=$(median <"$work/old.rates")
new_rate=$(median <"$work/new.rates")
echo "games a second, --games $games --game 4pComp, median of $rounds rounds:"
echo "  baseline  $old_rate ($(tr '\n' ' ' <"$work/old.rates"))"
echo "  this one  $new_rate ($(tr '\n' ' ' <"$work/new.rates"))"
awk -v a="$old_rate" -v b="$new_rate" 'BEGIN { printf "  ratio     %.1fx\n", b / a }'
exit "$different"
