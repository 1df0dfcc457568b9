#!/usr/bin/env bash
# Starts a room server and two client windows side by side, each with its own data directory, so one person
# can try a private room on one machine: on the left window choose "Private room" and Play, then type the
# room code it shows into the right window's "Friend's code" field and press Join.
# The server runs as it does by default, with its game backend (its store in the same folder as the data
# directories): each client logs in to that backend first, and the room server admits only logged-in players.
# Usage: scripts/play-online.sh [--port N] [--http-port N] [--keep]
#   (--keep leaves the data directories and the server's store for next time)
set -euo pipefail
cd "$(dirname "$0")/.."

port=5055
http_port=5080
keep=0
while (($#)); do
  case "$1" in
    --port) port="$2"; shift ;;
    --http-port) http_port="$2"; shift ;;
    --keep) keep=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "play-online.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

for bin in boardgames boardgames-server; do
  [ -x "build/bin/$bin" ] || { echo "play-online.sh: build/bin/$bin is missing; run scripts/setup.sh first" >&2; exit 1; }
done

base="${TMPDIR:-/tmp}/boardgames-play-online"
mkdir -p "$base/left" "$base/right"
write_settings() {  # DIR NAME AVATAR
  [ -f "$1/settings.json" ] && [ "$keep" = 1 ] && return
  cat > "$1/settings.json" <<JSON
{ "room": { "server": "127.0.0.1:$port" }, "backend": { "url": "http://127.0.0.1:$http_port" },
  "profile": { "displayName": "$2", "avatar": "$3" } }
JSON
}
write_settings "$base/left" "Left player" avatar_3
write_settings "$base/right" "Right player" avatar_7

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ "$keep" = 1 ] || rm -rf "$base"
}
trap cleanup EXIT INT TERM

build/bin/boardgames-server --listen "127.0.0.1:$port" --http "127.0.0.1:$http_port" \
  --database "$base/server.db" &
pids+=($!)
sleep 0.5
BOARDGAMES_WINDOW_SIDE=left build/bin/boardgames --data-dir "$base/left" &
pids+=($!)
BOARDGAMES_WINDOW_SIDE=right build/bin/boardgames --data-dir "$base/right" &
pids+=($!)
echo "Server on 127.0.0.1:$port (backend on 127.0.0.1:$http_port); close both windows (or press Ctrl+C) to stop."
wait "${pids[1]}" "${pids[2]}" || true
