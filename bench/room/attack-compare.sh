#!/usr/bin/env bash
# Every attack of room-attack against two builds of the server, one after the other in the same run:
# prints, per attack, the lines of bench/room/attack.sh for the baseline and for this build.
# Usage: bench/room/attack-compare.sh --baseline-bin DIR [--bin DIR] [--only MODE]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bin baseline= only=
while (($#)); do
  case "$1" in
    --baseline-bin) baseline="$2"; shift ;;
    --bin) bin="$2"; shift ;;
    --only) only="$2"; shift ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "attack-compare.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "$baseline" ]] || { echo "attack-compare.sh: --baseline-bin DIR is required" >&2; exit 2; }
# name | attack.sh options | server options
attacks=(
  "handshakes|--mode handshakes --count 1000 --seconds 20|"
  "handshakes-nodes0|--mode handshakes --count 1000 --seconds 20|--nodes 0"
  "random|--mode random --count 20 --seconds 26 --delay 7|"
  "random-nodes0|--mode random --count 20 --seconds 26 --delay 7|--nodes 0"
  "reconnect|--mode reconnect --seconds 20|--nodes 0 --max-rooms 20000"
  "names|--mode names --count 20 --seconds 20|"
)
for a in "${attacks[@]}"; do
  IFS='|' read -r name options server_options <<<"$a"
  [[ -z "$only" || "$only" == "$name" ]] || continue
  for side in baseline this; do
    dir=$bin
    [[ $side == baseline ]] && dir=$baseline
    echo "== $name ($side: $dir)"
    # shellcheck disable=SC2086
    bench/room/attack.sh $options --server-bin "$dir" -- $server_options || true
  done
done
