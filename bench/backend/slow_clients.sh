#!/usr/bin/env bash
# 1,000 slow HTTP connections from one address (a header byte every 3 s each) against a fresh
# boardgames-server's backend on loopback, while a client of another address sends one request after another:
# prints http-slow-clients' line (that client's answers and their times in ms) for the server under test.
# Usage: bench/backend/slow_clients.sh [--server-bin DIR] [--slow N] [--seconds S] [-- SERVER ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin slow=1000 seconds=20
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --slow) slow="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "slow_clients.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
dir=$(mktemp -d)
http_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
room_port=$(free_udp_port)
ulimit -n "$(ulimit -Hn)"
"$bin/boardgames-server" --listen "127.0.0.1:$room_port" --http "127.0.0.1:$http_port" \
  --database "$dir/backend.db" "$@" >"$dir/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$http_port/config" && break
  sleep 0.1
done
build/bin/http-slow-clients --port "$http_port" --slow "$slow" --seconds "$seconds"
