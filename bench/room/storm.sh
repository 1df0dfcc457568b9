#!/usr/bin/env bash
# A storm of clients connecting at once (room-bench, 2 per pair) to a fresh boardgames-server on
# loopback while ten honest pairs play (20 events a second each): prints the storm's line (connected,
# failed, connect_ms), the honest pairs' line (lost, latency) and the server's CPU (cores).
# Usage: bench/room/storm.sh [--clients N (default 3980: with the honest pairs, the server's 4000)]
#        [--server-bin DIR] [-- SERVER ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin clients=3980
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --clients) clients="$2"; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "storm.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
port=$(free_udp_port)
"$bin/boardgames-server" --http none --max-connections-per-ip 0 --max-clients $((clients + 20)) \
  --listen "127.0.0.1:$port" --log-level error "$@" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
sleep 0.3
before=$(server_ticks)
start=$(date +%s.%N)
honest_out=$(mktemp)
build/bin/room-bench --server "127.0.0.1:$port" --pairs 10 --rate 20 --seconds 12 --threads 1 >"$honest_out" 2>&1 &
honest=$!
sleep 3  # the honest pairs are playing
set +e
storm=$(build/bin/room-bench --server "127.0.0.1:$port" --pairs $((clients / 2)) --rate 1 --seconds 2 --threads 4 \
  --connect-timeout-ms 20000 2>/dev/null | tail -1)
wait $honest
set -e
end=$(date +%s.%N)
after=$(server_ticks)
echo "storm: $storm"
echo "honest: $(tail -1 "$honest_out")"
rm -f "$honest_out"
printf 'server: {"cores":%.2f}\n' "$(server_cores "$before" "$after" "$start" "$end")"
