#include "tests/support/FreePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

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

// The first port the system hands out to sockets bound to port 0, or 0 when unknown.
int FirstEphemeralPort() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0;
    return in >> first ? first : 0;
}

// The ports handed out lately by any test process of this machine: lines "PORT UNIX-MS" in one file, read and
// rewritten under its lock.
class Reservations {
public:
    Reservations() {
        std::error_code ec;
        const fs::path file = fs::temp_directory_path(ec) / "bg-test-ports";
        fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return;
        }
        fchmod(fd_, 0666);  // tests of other users share it, as they share the ports
        if (flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        std::istringstream lines(text);
        const std::int64_t now = NowMs();
        std::int64_t port = 0, at = 0;
        while (lines >> port >> at) {
            if (now - at < kReservationMs && port > 0 && port < 65536) {
                taken_[static_cast<std::uint16_t>(port)] = at;
            }
        }
    }
    ~Reservations() {
        if (fd_ < 0) {
            return;
        }
        std::string text;
        for (const auto& [port, at] : taken_) {
            text += std::to_string(port) + " " + std::to_string(at) + "\n";
        }
        if (ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0) {
            [[maybe_unused]] const ssize_t written = write(fd_, text.data(), text.size());
        }
        close(fd_);  // and unlocked
    }
    bool Taken(std::uint16_t port) const { return taken_.count(port) != 0; }
    void Take(std::uint16_t port) { taken_[port] = NowMs(); }

private:
    // How long a port handed out stays another test's: time enough to start the server that binds it.
    static constexpr std::int64_t kReservationMs = 30000;

    static std::int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    int fd_ = -1;  // without the file the pick is only random
    std::map<std::uint16_t, std::int64_t> taken_;
};

}  // namespace

std::uint16_t FreeLoopbackPort(Transport transport) {
    // Below the ephemeral range: every client and every room node binds port 0, and with tests side by side
    // one of them could be handed a port picked from that range before its server binds it.
    constexpr int kLowest = 10000;
    constexpr int kSpan = 12000;
    const int below = FirstEphemeralPort();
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
    static std::mt19937 random(
        static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::lock_guard lock(mutex);
    Reservations reservations;
    const int start = std::uniform_int_distribution<int>(0, count - 1)(random);
    for (int i = 0; i < count; ++i) {
        const auto candidate = static_cast<std::uint16_t>(first + (start + i) % count);
        if (!reservations.Taken(candidate) && TryBind(transport, candidate, &error) == candidate) {
            reservations.Take(candidate);
            return candidate;
        }
    }
    throw std::system_error(EADDRINUSE, std::generic_category(),
                            "no free loopback port below the ephemeral range");
}

}  // namespace testsupport
