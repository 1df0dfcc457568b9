#!/usr/bin/env bash
# Times chess-perft against Stockfish's perft on the four standard positions, one thread each, and prints
# the times and the ratio (chess-perft / Stockfish). With --baseline, a second chess-perft (an older build)
# is timed in the same run beside them.
# Usage: bench/rules_chess/perft-vs-reference.sh [--perft BIN] [--baseline BIN] [--stockfish BIN] [--runs N]
# Stockfish is Debian's package (apt-get install stockfish); each time is the best of --runs (3) runs, and
# the start-up of each program (a depth-1 run) is taken off.
set -euo pipefail
cd "$(dirname "$0")/../.."

perft=build/bin/chess-perft
baseline=""
stockfish=""
runs=3
while (($#)); do
  case "$1" in
    --perft) perft="$2"; shift ;;
    --baseline) baseline="$2"; shift ;;
    --stockfish) stockfish="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "perft-vs-reference.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [[ -z "$stockfish" ]]; then
  stockfish=$(command -v stockfish || echo /usr/games/stockfish)
fi
for bin in "$perft" "$stockfish" ${baseline:+"$baseline"}; do
  [[ -x "$bin" ]] || { echo "perft-vs-reference.sh: $bin is not an executable (build it, or apt-get install stockfish)" >&2; exit 2; }
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "perft-vs-reference.sh: --runs takes a positive number" >&2; exit 2; }

positions=(
  "start position|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6"
  "kiwipete|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"
  "position 3|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|7"
  "position 4|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|6"
)

now() { date +%s.%N; }

# Prints "seconds nodes" of one run.
run_perft() {  # BIN FEN DEPTH
  local start end nodes
  start=$(now)
  nodes=$("$1" --fen "$2" --depth "$3" 2>/dev/null | tail -n 1)
  end=$(now)
  echo "$(echo "$end - $start" | bc -l) $nodes"
}
run_stockfish() {  # FEN DEPTH
  local start end nodes
  start=$(now)
  nodes=$(printf 'setoption name Threads value 1\nposition fen %s\ngo perft %s\nquit\n' "$1" "$2" |
    "$stockfish" | sed -n 's/^Nodes searched: //p')
  end=$(now)
  echo "$(echo "$end - $start" | bc -l) $nodes"
}

# The best time of the runs, less the best start-up; fails when a run's count differs from the first.
best() {  # KIND BIN FEN DEPTH
  local kind=$1 bin=$2 fen=$3 depth=$4 best="" startup="" nodes="" t n i
  for ((i = 0; i < runs; ++i)); do
    if [[ $kind == stockfish ]]; then read -r t n < <(run_stockfish "$fen" "$depth"); else read -r t n < <(run_perft "$bin" "$fen" "$depth"); fi
    [[ -z "$nodes" ]] && nodes=$n
    [[ "$n" == "$nodes" ]] || { echo "perft-vs-reference.sh: $bin counted $n, then $nodes" >&2; exit 1; }
    [[ -z "$best" || $(echo "$t < $best" | bc -l) == 1 ]] && best=$t
    if [[ $kind == stockfish ]]; then read -r t n < <(run_stockfish "$fen" 1); else read -r t n < <(run_perft "$bin" "$fen" 1); fi
    [[ -z "$startup" || $(echo "$t < $startup" | bc -l) == 1 ]] && startup=$t
  done
  echo "$(echo "$best - $startup" | bc -l) $nodes"
}

printf '%-15s %5s %11s %10s %10s %7s' position depth nodes stockfish chess-perft ratio
[[ -n "$baseline" ]] && printf ' %10s %7s' baseline ratio
printf '\n'
status=0
for entry in "${positions[@]}"; do
  IFS='|' read -r name fen depth <<<"$entry"
  read -r sf_time sf_nodes < <(best stockfish "$stockfish" "$fen" "$depth")
  read -r our_time our_nodes < <(best perft "$perft" "$fen" "$depth")
  if [[ "$sf_nodes" != "$our_nodes" ]]; then
    echo "perft-vs-reference.sh: $name depth $depth: chess-perft counted $our_nodes, Stockfish $sf_nodes" >&2
    status=1
  fi
  printf '%-15s %5s %11s %9.3fs %9.3fs %6.2fx' "$name" "$depth" "$our_nodes" "$sf_time" "$our_time" \
    "$(echo "$our_time / $sf_time" | bc -l)"
  if [[ -n "$baseline" ]]; then
    read -r base_time base_nodes < <(best perft "$baseline" "$fen" "$depth")
    [[ "$base_nodes" == "$our_nodes" ]] || { echo "perft-vs-reference.sh: $name: baseline counted $base_nodes" >&2; status=1; }
    printf ' %9.3fs %6.2fx' "$base_time" "$(echo "$base_time / $sf_time" | bc -l)"
  fi
  printf '\n'
done
exit $status
