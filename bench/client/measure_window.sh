#!/usr/bin/env bash
# Measures the windowed client: start-up to the first drawn frame, frame time and peak memory, for the menu and
# the game scenes, against the headless software renderer drawing the same scene (printed as the baseline).
# Without a display it runs a private Xvfb for the measurement and stops it afterwards.
# Usage: bench/client/measure_window.sh [--build-dir DIR] [--seconds N] [--no-vsync]
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=build
seconds=5
vsync=1
while (($#)); do
  case "$1" in
    --build-dir) build_dir="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --no-vsync) vsync=0 ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "measure_window.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

bin="$build_dir/bin/boardgames"
[ -x "$bin" ] || { echo "measure_window.sh: no $bin; build it first (scripts/setup.sh)" >&2; exit 2; }

xvfb_pid=""
data=$(mktemp -d)
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "measure_window.sh: no display and no Xvfb (apt-get install xvfb)" >&2; exit 2; }
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
fi

export SDL_RENDER_VSYNC=$vsync
for scene in MenuScene Scene_GamePlay_AI GamePlay; do
  echo "== $scene"
  "$bin" --data-dir "$data" --scene "$scene" --measure "$seconds" 2>/dev/null || echo "(run failed: exit $?)"
done
