# Sourced by the room benchmarks: a free loopback port, and what the server under test ($server, its pid)
# has used.

free_udp_port() {
  python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# User and system clock ticks the server has used so far.
server_ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
# Of those, the ticks spent in the kernel (socket calls, mostly).
server_system_ticks() { awk '{print $15}' "/proc/$server/stat"; }

# The server's peak resident memory, in MiB.
server_peak_rss_mb() { echo "$(awk '/VmHWM/ {print $2}' "/proc/$server/status") / 1024" | bc -l; }

# Cores the server used between two readings: server_cores TICKS_BEFORE TICKS_AFTER START END (seconds).
server_cores() { echo "($2 - $1) / $(getconf CLK_TCK) / ($4 - $3)" | bc -l; }
