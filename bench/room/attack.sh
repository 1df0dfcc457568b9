#!/usr/bin/env bash
# One attack of room-attack on a fresh boardgames-server on loopback while ten honest pairs play
# (room-bench, 20 events a second each): prints the attack's line, the honest pairs' line, and the
# server's CPU (cores) and peak memory.
# Usage: bench/room/attack.sh --mode silent|rooms|slow|flood|handshakes|random|reconnect|names [--count N] [--seconds S]
#        [--delay S (honest pairs start S seconds into the attack, 1)] [--server-bin DIR] [-- SERVER ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin mode=silent count=4000 seconds=20 delay=1
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --mode) mode="$2"; shift ;;
    --count) count="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --delay) delay="$2"; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "attack.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
port=$(free_udp_port)
"$bin/boardgames-server" --http none --listen "127.0.0.1:$port" --log-level error "$@" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
sleep 0.3
before=$(server_ticks)
start=$(date +%s.%N)
build/bin/room-attack --server "127.0.0.1:$port" --mode "$mode" --count "$count" --seconds "$seconds" >/tmp/attack.$$ &
attacker=$!
sleep "$delay"
set +e
honest=$(build/bin/room-bench --server "127.0.0.1:$port" --pairs 10 --rate 20 --seconds $((seconds - delay - 3)) --threads 1 \
  --connect-timeout-ms 3000 2>&1 | tail -1)
set -e
wait $attacker
end=$(date +%s.%N)
after=$(server_ticks)
rss_mb=$(server_peak_rss_mb)
echo "attack: $(cat /tmp/attack.$$)"
rm -f /tmp/attack.$$
echo "honest: $honest"
rss_now_mb=$(echo "$(awk '/VmRSS/ {print $2}' "/proc/$server/status") / 1024" | bc -l)
printf 'server: {"cores":%.2f,"peak_rss_mb":%.1f,"rss_at_end_mb":%.1f}\n' \
  "$(server_cores "$before" "$after" "$start" "$end")" "$rss_mb" "$rss_now_mb"
