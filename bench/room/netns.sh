#!/usr/bin/env bash
# room-bench in a network namespace of its own against a fresh boardgames-server in another, the two joined by
# scripts/netfault-path.sh: first over the path without faults (the baseline), then with 50 ms of delay each way
# and 5% of the datagrams dropped in each direction. Prints the bench's JSON line for each run with the faults,
# the datagrams the rules dropped, the frames the path lost besides, and the server's CPU and peak memory.
# Needs root.
# Usage: bench/room/netns.sh [--server-bin DIR] [--pairs N] [--rate R] [--seconds S] [--threads T]
#        [--delay-ms D] [--loss-percent P] [--no-baseline] [-- SERVER ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/room/server.sh
bin=build/bin pairs=200 rate=20 seconds=20 threads=4 delay=50 loss=5 baseline=1
while (($#)); do
  case "$1" in
    --server-bin) bin="$2"; shift ;;
    --pairs) pairs="$2"; shift ;;
    --rate) rate="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --threads) threads="$2"; shift ;;
    --delay-ms) delay="$2"; shift ;;
    --loss-percent) loss="$2"; shift ;;
    --no-baseline) baseline=0 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "netns.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
path=scripts/netfault-path.sh
if ! lacks=$($path check 2>&1); then
  echo "netns.sh: $lacks" >&2
  exit 1
fi
$path sweep
name=bgnf-$$
address=10.77.0.2:5055
log=$(mktemp)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; $path down $name; rm -f "$log"' EXIT

# One run over the path with these faults: measure DELAY_MS LOSS_PERCENT [SERVER ARGS...]
measure() {
  local delay_ms=$1 loss_percent=$2
  shift 2
  $path up "$name" --delay-ms "$delay_ms" --loss-percent "$loss_percent"
  $path exec "$name" server "$bin/boardgames-server" --http none --max-connections-per-ip 0 --listen "$address" \
    "$@" >"$log" 2>&1 &
  server=$!
  local tries=200
  until grep -q "listening on $address" "$log"; do
    ((tries--)) || { echo "netns.sh: the server did not start:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.05
  done
  local before after start end result status
  before=$(server_ticks)
  start=$(date +%s.%N)
  set +e
  result=$($path exec "$name" client build/bin/room-bench --server "$address" --pairs "$pairs" --rate "$rate" \
    --seconds "$seconds" --threads "$threads")
  status=$?
  set -e
  end=$(date +%s.%N)
  after=$(server_ticks)
  local rss_mb cores drops
  rss_mb=$(server_peak_rss_mb)
  cores=$(server_cores "$before" "$after" "$start" "$end")
  drops=$($path drops "$name")
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
  $path down "$name"
  local to_clients to_server in_path
  read -r to_clients to_server in_path < <(sed 's/[a-z]*=//g' <<<"$drops")
  printf '%s {"delay_ms":%d,"loss_percent":%d,"dropped_to_clients":%d,"dropped_to_server":%d,"lost_in_path":%d,"server_cores":%.2f,"server_peak_rss_mb":%.1f,"bench_status":%d}\n' \
    "$result" "$delay_ms" "$loss_percent" "$to_clients" "$to_server" "$in_path" "$cores" "$rss_mb" "$status"
}

if ((baseline)); then measure 0 0 "$@"; fi
measure "$delay" "$loss" "$@"
