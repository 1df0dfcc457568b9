#!/usr/bin/env bash
# A client and a server network namespace joined by a slow, lossy path, for tests and benchmarks of the room
# service on a bad network. Each namespace has a tap interface of its own vde_switch; wirefilter joins the two
# switches with a delay each way; an nftables rule in each namespace drops a share of the UDP datagrams that
# arrive, so both directions lose. Nothing outside the two namespaces changes. Needs root.
# Usage: scripts/netfault-path.sh check | up NAME [--delay-ms D] [--loss-percent P] | down NAME | sweep
#                                 | drops NAME | exec NAME client|server COMMAND [ARGS...]
#   check   says what is missing (exit 77) or nothing (exit 0)
#   up      makes NAME-client (10.77.0.1) and NAME-server (10.77.0.2); 50 ms and 5% by default
#   down    stops every process in the two namespaces (by pid) and removes them
#   sweep   takes down what a run that was killed left: NAME of the form PREFIX-PID whose PID is gone
#   drops   prints what was dropped so far: "client=N server=N path=N" (datagrams the rules dropped on their
#           way to each side; frames the path itself lost, as switches and wirefilter do when overrun)
#   exec    runs COMMAND in one of the namespaces, in place of this script (so its pid is the command's)
# NAME must look like bgnf-PID (the pid of the process that owns the path), so that sweep can tell leftovers.
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin  # ip and nft live there; a root shell may not have them on its path

readonly client_ip=10.77.0.1 server_ip=10.77.0.2 tap=nf0 state_root=/run/bg-netfault
prefix_re='^bgnf-[0-9]+$'

usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; }
die() { echo "netfault-path.sh: $*" >&2; exit 1; }

# What this machine lacks for the path, one line each; nothing when all is there.
missing() {
  [ "$(id -u)" -eq 0 ] || echo "not root (network namespaces, taps and nftables need root)"
  local tool
  for tool in ip nft vde_switch wirefilter; do
    command -v "$tool" >/dev/null || echo "$tool is not installed (Debian: iproute2, nftables, vde2)"
  done
  [ -c /dev/net/tun ] || echo "/dev/net/tun is missing (no tap interfaces)"
}

check() {
  local lacks
  lacks=$(missing)
  if [ -z "$lacks" ]; then
    # The kernel may still refuse namespaces or nftables (a container without the rights, no nf_tables).
    local probe="bgnf-probe-$$"
    if ! ip netns add "$probe" 2>/dev/null; then
      lacks="network namespaces cannot be created here"
    elif ! ip netns exec "$probe" nft add table inet probe 2>/dev/null; then
      lacks="nftables does not work in a network namespace here"
    elif ! ip netns exec "$probe" ip tuntap add dev probe0 mode tap 2>/dev/null; then
      lacks="tap interfaces cannot be made in a network namespace here"
    fi
    ip netns exec "$probe" ip tuntap del dev probe0 mode tap 2>/dev/null || true
    ip netns del "$probe" 2>/dev/null || true
  fi
  if [ -n "$lacks" ]; then
    echo "$lacks" >&2
    exit 77
  fi
}

valid_name() { [[ "$1" =~ $prefix_re ]] || die "NAME must look like bgnf-PID, not '$1'"; }

# Runs a command in the namespace of a side.
in_ns() { local ns="$1"; shift; ip netns exec "$ns" "$@"; }

wait_for() {  # wait_for SECONDS COMMAND...: true once the command succeeds
  local tries=$(($1 * 20))
  shift
  while ((tries--)); do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

up() {
  local name="$1" delay=50 loss=5
  shift
  valid_name "$name"
  while (($#)); do
    case "$1" in
      --delay-ms) delay="$2"; shift ;;
      --loss-percent) loss="$2"; shift ;;
      *) die "unknown option $1 (see --help)" ;;
    esac
    shift
  done
  [[ "$delay" =~ ^[0-9]+$ && "$loss" =~ ^[0-9]+$ ]] && ((loss <= 100)) || die "delay and loss must be whole numbers"
  ip netns list | grep -q "^$name-client\b" && die "$name is up already"
  # Whatever fails on the way, nothing half made stays.
  trap 'down "$name"' EXIT
  local dir="$state_root/$name"
  mkdir -p -m 700 "$state_root"
  mkdir -m 700 "$dir"
  local side
  for side in client server; do
    ip netns add "$name-$side"
    # The switches and wirefilter pass frames over unix sockets whose queues hold 10 by default; a burst
    # (hundreds of clients connecting at once) would lose frames there that no rule dropped.
    in_ns "$name-$side" bash -c 'echo 1024 >/proc/sys/net/unix/max_dgram_qlen'
    # The switch runs inside its namespace, so its tap is made there and never shows in the machine's own.
    in_ns "$name-$side" vde_switch --daemon --sock "$dir/$side.sock" --mgmt "$dir/$side.mgmt" \
      --pidfile "$dir/$side.pid" --tap "$tap"
    wait_for 5 in_ns "$name-$side" ip link show "$tap" >/dev/null || die "no tap in $name-$side"
  done
  # wirefilter needs no network of its own (it joins the switches' sockets); it runs in the client namespace
  # so that stopping every process of the two namespaces stops it too.
  in_ns "$name-client" wirefilter --daemon --pidfile "$dir/wire.pid" --mgmt "$dir/wire.mgmt" \
    --vde-plug "$dir/client.sock:$dir/server.sock" --delay "$delay"
  local ip
  for side in client server; do
    [ "$side" = client ] && ip=$client_ip || ip=$server_ip
    in_ns "$name-$side" ip link set lo up
    in_ns "$name-$side" ip addr add "$ip/24" dev "$tap"
    in_ns "$name-$side" ip link set "$tap" up
  done
  # The path carries traffic once the client has the server's link address (a datagram makes it ask).
  reachable() {
    in_ns "$name-client" bash -c "echo probe >/dev/udp/$server_ip/9" 2>/dev/null || true
    in_ns "$name-client" ip neigh show "$server_ip" dev "$tap" | grep -q lladdr
  }
  wait_for 10 reachable || die "the path between $name-client and $name-server carries nothing"
  if ((loss > 0)); then
    for side in client server; do
      in_ns "$name-$side" nft -f - <<EOF
table inet bgnetfault {
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "$tap" meta l4proto udp numgen random mod 100 < $loss counter drop
  }
}
EOF
    done
  fi
  trap - EXIT
}

# The datagrams the loss rule of a side has dropped (none without the rule).
dropped() {
  local rules
  rules=$(in_ns "$1" nft list table inet bgnetfault 2>/dev/null) || return 0
  sed -n 's/.*counter packets \([0-9]*\).*/\1/p' <<<"$rules" | head -1
}

# Frames a side's tap has counted: frames TX|RX.
frames() { in_ns "$1" cat "/sys/class/net/$tap/statistics/${2}_packets"; }

drops() {
  valid_name "$1"
  local client server
  client=$(dropped "$1-client")
  server=$(dropped "$1-server")
  # Frames that went into the path at one end and never came out at the other (the rules drop only after a
  # tap has counted a frame as received). Frames still on their way count too: read it when all is quiet.
  local path=$(($(frames "$1-client" tx) - $(frames "$1-server" rx) + $(frames "$1-server" tx) - $(frames "$1-client" rx)))
  echo "client=${client:-0} server=${server:-0} path=$path"
}

down() {
  local name="$1" side pid pids=()
  valid_name "$name"
  for side in client server; do
    if ip netns list | grep -q "^$name-$side\b"; then
      pids+=($(ip netns pids "$name-$side"))
    fi
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  local tries=40
  while ((tries--)); do
    local alive=()
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
    ((${#alive[@]})) || break
    ((tries)) || for pid in "${alive[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    sleep 0.05
  done
  for side in client server; do
    ip netns del "$name-$side" 2>/dev/null || true
  done
  rm -rf "${state_root:?}/$name"
}

sweep() {
  local ns owner
  for ns in $(ip netns list | awk '{print $1}' | sed -n 's/^\(bgnf-[0-9]*\)-\(client\|server\)$/\1/p' | sort -u); do
    owner=${ns#bgnf-}
    [ -d "/proc/$owner" ] || down "$ns"
  done
  if [ -d "$state_root" ]; then
    for ns in "$state_root"/bgnf-*; do
      [ -e "$ns" ] || continue
      owner=${ns##*/bgnf-}
      [ -d "/proc/$owner" ] || rm -rf "$ns"
    done
  fi
}

(($#)) || { usage; exit 2; }
command=$1
shift
case "$command" in
  -h|--help) usage ;;
  check) check ;;
  up) (($#)) || die "up needs a NAME"; up "$@" ;;
  down) (($# == 1)) || die "down needs a NAME"; down "$1" ;;
  sweep) sweep ;;
  drops) (($# == 1)) || die "drops needs a NAME"; drops "$1" ;;
  exec)
    (($# >= 3)) || die "exec needs NAME, client or server, and a command"
    valid_name "$1"
    [[ "$2" == client || "$2" == server ]] || die "exec runs in client or server, not '$2'"
    ns="$1-$2"
    shift 2
    exec ip netns exec "$ns" "$@"
    ;;
  *) die "unknown command $command (see --help)" ;;
esac
