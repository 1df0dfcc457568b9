#!/usr/bin/env bash
# The relay beside a busy backend: a fresh boardgames-server with its backend on a SQLite file, room-bench's
# pairs (logged in as players of that backend) relaying events, while backend-bench's clients send coin
# writes and a stream of short room-bench runs keeps new players logging in and saying hello. Prints the main
# room-bench's JSON line with the backend load's and the churn's figures beside it.
# Usage: bench/room/busy-backend.sh [--server-bin DIR] [--pairs N] [--rate R] [--seconds S] [--writers N]
#                                   [--nodes N] [--no-churn] [-- SERVER ARGS...]
# (the server comes from --server-bin, build/bin by default, so that builds can be compared under the same
# load; the load tools always from build/bin; --nodes N: the server's room node threads, 0 for one service;
# --writers 0 --no-churn: the same relay beside an idle backend, the baseline)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin pairs=1000 rate=20 seconds=10 writers=32 nodes=() churn=1
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --pairs) pairs="$2"; shift ;;
    --rate) rate="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --writers) writers="$2"; shift ;;
    --nodes) nodes=(--nodes "$2"); shift ;;
    --no-churn) churn=0 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "busy-backend.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
port=$(free_udp_port)
http=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
"$bin/boardgames-server" --http "127.0.0.1:$http" --database "$dir/backend.db" --max-connections-per-ip 0 \
  --listen "127.0.0.1:$port" --log-level warning ${nodes[@]+"${nodes[@]}"} "$@" >"$dir/server.log" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$http/config" && break
  sleep 0.1
done
# The main pairs log in before the load starts; the load then runs through their whole play.
room=$(mktemp -p "$dir")
build/bin/room-bench --server "127.0.0.1:$port" --backend "http://127.0.0.1:$http" --pairs "$pairs" \
  --rate "$rate" --seconds "$seconds" >"$room" 2>"$dir/room-bench.err" &
bench=$!
pids+=("$bench")
if ((writers > 0)); then
  build/bin/backend-bench --url "http://127.0.0.1:$http" --clients "$writers" --seconds 3600 >/dev/null 2>&1 &
  pids+=("$!")
fi
if ((churn)); then
  (
    runs=0 hellos=0
    while [[ ! -e "$dir/stop-churn" ]]; do
      out=$(build/bin/room-bench --server "127.0.0.1:$port" --backend "http://127.0.0.1:$http" --pairs 2 \
        --rate 1 --seconds 1 --drain-ms 1000 2>/dev/null || true)
      runs=$((runs + 1))
      hellos=$((hellos + $(echo "$out" | sed -n 's/.*"connected":\([0-9]*\).*/\1/p' | grep . || echo 0)))
    done
    echo "{\"churn_runs\":$runs,\"churn_hellos\":$hellos}" >"$dir/churn.json"
  ) &
  churner=$!
fi
set +e
wait "$bench"
status=$?
set -e
if ((churn)); then touch "$dir/stop-churn"; wait "$churner"; fi
printf '%s {"writers":%d,"churn":%s,"bench_status":%d}\n' "$(cat "$room")" "$writers" \
  "$(cat "$dir/churn.json" 2>/dev/null || echo null)" "$status"
