#include "tests/support/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

namespace testsupport {

namespace {

// Binds a socket of this transport to 127.0.0.1:port (0: the system picks) and returns the port bound, or 0.
std::uint16_t TryBind(Transport transport, std::uint16_t port, int* error) {
    const int fd = socket(AF_INET, transport == Transport::Udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open a socket");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    *error = errno;
    close(fd);
    return bound ? ntohs(addr.sin_port) : 0;
}

// The ports the system hands out to sockets bound to port 0: [first, last].
std::pair<int, int> EphemeralRange() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0, last = 0;
    if (!(in >> first >> last)) {
        return {0, 0};
    }
    return {first, last};
}

}  // namespace

std::uint16_t FreeLoopbackPort(Transport transport) {
    // Below the ephemeral range: every client and every room node binds port 0, and with tests side by side
    // one of them could take a port picked from that range before its server binds it.
    constexpr int kLowest = 10000;
    constexpr int kSpan = 12000;
    const int below = EphemeralRange().first;
    int error = 0;
    if (below - kLowest < 1000) {
        const std::uint16_t port = TryBind(transport, 0, &error);
        if (port == 0) {
            throw std::system_error(error, std::generic_category(), "cannot bind a loopback port");
        }
        return port;
    }
    const int first = std::max(kLowest, below - kSpan);
    const int count = below - first;
    static std::mutex mutex;
    static std::set<std::uint16_t> handedOut;  // not bound yet by whoever asked: never twice
    static std::mt19937 random(
        static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::lock_guard lock(mutex);
    const int start = std::uniform_int_distribution<int>(0, count - 1)(random);
    for (int i = 0; i < count; ++i) {
        const auto candidate = static_cast<std::uint16_t>(first + (start + i) % count);
        if (handedOut.count(candidate) == 0 && TryBind(transport, candidate, &error) == candidate) {
            handedOut.insert(candidate);
            return candidate;
        }
    }
    throw std::system_error(EADDRINUSE, std::generic_category(),
                            "no free loopback port below the ephemeral range");
}

}  // namespace testsupport
