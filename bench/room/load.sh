#!/usr/bin/env bash
# Runs one room-bench load against a fresh boardgames-server on loopback and prints the bench's
# JSON line with the server's CPU (cores used while the bench ran, of them the kernel's, and cores
# used in play alone, for runs over 4 s) and peak memory added.
# Usage: bench/room/load.sh [--server-bin DIR] [--pairs N] [--rate R] [--seconds S] [--threads T] [--nodes N] [-- SERVER ARGS...]
# (the server comes from --server-bin, build/bin by default, so that builds can be compared under the
# same load; room-bench always from build/bin; --nodes N: the server's room node threads, 0 for one service,
# left to the server's default when not given; the bench's clients follow the matchmaker to the nodes)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin pairs=1000 rate=20 seconds=10 threads=4 nodes=()
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --pairs) pairs="$2"; shift ;;
    --rate) rate="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --threads) threads="$2"; shift ;;
    --nodes) nodes=(--nodes "$2"); shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "load.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
port=$(free_udp_port)
log=$(mktemp)
"$bin/boardgames-server" --http none --max-connections-per-ip 0 --listen "127.0.0.1:$port" --log-level warning ${nodes[@]+"${nodes[@]}"} "$@" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -f "$log"' EXIT
sleep 0.3
hz=$(getconf CLK_TCK)
before=$(server_ticks) before_system=$(server_system_ticks)
start=$(date +%s.%N)
# The CPU of play alone, without connecting and draining: from 3 s in (every client connected) to 1 s
# before the events end.
in_play=$(mktemp)
if ((seconds > 4)); then
  (sleep 3; a=$(server_ticks); sleep $((seconds - 4)); b=$(server_ticks); echo "($b - $a) / $hz / ($seconds - 4)" | bc -l >"$in_play") &
  sampler=$!
fi
set +e
result=$(build/bin/room-bench --server "127.0.0.1:$port" --pairs "$pairs" --rate "$rate" --seconds "$seconds" --threads "$threads")
status=$?
set -e
end=$(date +%s.%N)
[[ -z ${sampler:-} ]] || wait "$sampler"
play_cores=$(cat "$in_play"); rm -f "$in_play"
after=$(server_ticks) after_system=$(server_system_ticks)
rss_mb=$(server_peak_rss_mb)
cores=$(server_cores "$before" "$after" "$start" "$end")
system_cores=$(server_cores "$before_system" "$after_system" "$start" "$end")
received=$(echo "$result" | sed -n 's/.*"received":\([0-9]*\).*/\1/p')
per_event=$(echo "($after - $before) / $hz * 1000000 / (${received:-0} + 1)" | bc -l)
printf '%s {"server_cores":%.2f,"server_cores_in_play":%.2f,"server_system_cores":%.2f,"server_cpu_s":%.2f,"server_cpu_us_per_event":%.1f,"server_peak_rss_mb":%.1f,"bench_status":%d}\n' \
  "$result" "$cores" "${play_cores:-0}" "$system_cores" "$(echo "($after - $before) / $hz" | bc -l)" "$per_event" "$rss_mb" "$status"
