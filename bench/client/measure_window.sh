#!/usr/bin/env bash
# Measures the windowed client beside a bare SDL2 window with the same renderer (build/bin/bare-window), in one
# run on one display: start-up to the first drawn frame (in-process, from main), processor time once started (a
# core's share, read from /proc from 2 s after launch to the end) and peak memory (VmHWM before the window
# closes), for the menu at rest, a Snakes and Ladders board waiting for a roll and a chess board waiting for a
# move. Each figure is the median of --runs runs and is printed with its ratio to the bare window; with
# --against BIN (another build's boardgames, e.g. main's) that build is measured in the same run too.
# The client starts twice per run: cold (no sprites kept yet) and warm (sprites from the data dir's cache).
# Without a display it runs a private Xvfb for the measurement and stops it afterwards.
# Usage: bench/client/measure_window.sh [--build-dir DIR] [--seconds N] [--runs N] [--against BIN] [--no-vsync]
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=build
seconds=6
runs=3
against=""
vsync=1
while (($#)); do
  case "$1" in
    --build-dir) build_dir="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --against) against="$2"; shift ;;
    --no-vsync) vsync=0 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "measure_window.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

bin="$build_dir/bin/boardgames"
bare="$build_dir/bin/bare-window"
for b in "$bin" "$bare" ${against:+"$against"}; do
  [ -x "$b" ] || { echo "measure_window.sh: no $b; build it first (scripts/setup.sh)" >&2; exit 2; }
done
awk -v s="$seconds" 'BEGIN { exit !(s >= 4) }' || { echo "measure_window.sh: --seconds must be 4 or more" >&2; exit 2; }

xvfb_pid=""
work=$(mktemp -d)
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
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
ticks=$(getconf CLK_TCK)

# Runs one measured window: "$@" is the command. Prints "startup_ms cpu_percent peak_mb".
measure() {
  local out="$work/out" err="$work/err"
  "$@" >"$out" 2>"$err" &
  local pid=$! t0 c0 t1 c1 hwm
  sleep 2
  t0=$(date +%s.%N); c0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  sleep "$(awk -v s="$seconds" 'BEGIN { print s - 2.4 }')"
  t1=$(date +%s.%N); c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  hwm=$(awk '/^VmHWM/ { print $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  wait "$pid" || { echo "measure_window.sh: run failed: $* (see below)" >&2; cat "$err" >&2; }
  local startup
  startup=$(sed -n 's/^start-up to first drawn frame: \([0-9.]*\) ms/\1/p' "$out" | head -1)
  # The client's own figures of the frames that drew (before the result line: the caller goes on once it has
  # read it).
  grep -h '^between drawn frames\|^work per\|^frames:' "$out" >"$work/frames.$label" || true
  awk -v s="${startup:-0}" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v m="$hwm" \
    'BEGIN { printf "%s %.2f %.1f\n", s, 100 * (c1 - c0) / hz / (t1 - t0), m }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The window's size on this display, for the bare window.
"$bin" --data-dir "$work/probe" --scene MenuScene --measure 1 >/dev/null 2>"$work/probe.log" || true
size=$(sed -n 's/.*window \([0-9]*x[0-9]*\), renderer.*/\1/p' "$work/probe.log" | head -1)
size=${size:-540x960}

# Every data directory has been started once (settings written, profile made): the runs measure a usual start.
for scene in MenuScene Scene_GamePlay_AI GamePlay; do
  "$bin" --headless --data-dir "$work/data-$scene" --script /dev/null >/dev/null 2>&1 || true
  [ -n "$against" ] && { "$against" --headless --data-dir "$work/data-$scene-against" --script /dev/null >/dev/null 2>&1 || true; }
done

declare -A results
record() {  # label scene kind values
  results["$1|$2|$3"]+="$4"$'\n'
}
for run in $(seq "$runs"); do
  label=bare; read -r s c m < <(measure "$bare" --measure "$seconds" --size "$size")
  record bare rest startup "$s"; record bare rest cpu "$c"; record bare rest memory "$m"
  label=redraw; read -r s c m < <(measure "$bare" --measure "$seconds" --size "$size" --redraw)
  record redraw rest cpu "$c"; record redraw rest memory "$m"
  for scene in MenuScene Scene_GamePlay_AI GamePlay; do
    data="$work/data-$scene"
    rm -rf "$data/cache"
    for kind in cold warm; do
      label="client-$kind-$scene"; read -r s c m < <(measure "$bin" --data-dir "$data" --scene "$scene" --measure "$seconds")
      record "client-$kind" "$scene" startup "$s"; record "client-$kind" "$scene" cpu "$c"
      record "client-$kind" "$scene" memory "$m"
    done
    if [ -n "$against" ]; then
      label="against-$scene"; read -r s c m < <(measure "$against" --data-dir "$data-against" --scene "$scene" --measure "$seconds")
      record against "$scene" startup "$s"; record against "$scene" cpu "$c"; record against "$scene" memory "$m"
    fi
  done
done

value() { printf '%s' "${results["$1|$2|$3"]:-}" | grep . | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }

echo "display $DISPLAY, window $size, $runs runs of $seconds s each, medians; bare window: $bare"
[ -n "$against" ] && echo "against: $against"
bare_start=$(value bare rest startup); bare_mem=$(value bare rest memory); bare_cpu=$(value bare rest cpu)
printf '%-20s %-9s %10s %10s %10s %12s %12s\n' scene figure bare client-cold client-warm warm/bare \
  "${against:+warm/against}"
for scene in MenuScene Scene_GamePlay_AI GamePlay; do
  for fig in startup memory cpu; do
    case $fig in startup) b=$bare_start ;; memory) b=$bare_mem ;; cpu) b=$bare_cpu ;; esac
    cold=$(value client-cold "$scene" $fig); warm=$(value client-warm "$scene" $fig)
    line=$(printf '%-20s %-9s %10s %10s %10s %12s' "$scene" "$fig" "$b" "$cold" "$warm" "$(ratio "$warm" "$b")")
    if [ -n "$against" ]; then
      a=$(value against "$scene" $fig)
      line+=$(printf ' %12s   (against: %s, %s of bare)' "$(ratio "$warm" "$a")" "$a" "$(ratio "$a" "$b")")
    fi
    echo "$line"
  done
done
echo "units: startup ms to the first drawn frame, memory MB peak resident, cpu % of one core after the first 2 s"
echo "a bare window redrawing a full-screen picture every frame: cpu $(value redraw rest cpu)%," \
  "memory $(value redraw rest memory) MB (the floor of anything that moves)"
echo "frames while something moves (Scene_GamePlay_AI: the turn's countdown ring; last run of each):"
for l in client-warm against; do
  [ -f "$work/frames.$l-Scene_GamePlay_AI" ] && sed "s/^/  $l: /" "$work/frames.$l-Scene_GamePlay_AI"
done
