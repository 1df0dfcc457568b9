#!/usr/bin/env bash
# room-bench through room-lossy-proxy (5% of datagrams dropped and 50 ms of delay each way by
# default) against a fresh boardgames-server, all on loopback: prints the bench's JSON line.
# Usage: bench/room/lossy.sh [--server-bin DIR] [--pairs N] [--rate R] [--seconds S] [--loss P] [--delay-ms D]
#        [-- ROOM-BENCH ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bin pairs=50 rate=20 seconds=20 loss=0.05 delay=50
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --pairs) pairs="$2"; shift ;;
    --rate) rate="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --loss) loss="$2"; shift ;;
    --delay-ms) delay="$2"; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "lossy.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
free_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
front=$(free_port)
"$bin/boardgames-server" --listen "127.0.0.1:$port" --log-level error >/dev/null 2>&1 &
server=$!
build/bin/room-lossy-proxy --listen "$front" --server "127.0.0.1:$port" --loss "$loss" --delay-ms "$delay" \
  --seconds $((seconds + 60)) >/dev/null &
proxy=$!
trap 'kill $server $proxy 2>/dev/null || true; wait 2>/dev/null || true' EXIT
sleep 0.3
build/bin/room-bench --server "127.0.0.1:$front" --pairs "$pairs" --rate "$rate" --seconds "$seconds" --threads 2 "$@"
