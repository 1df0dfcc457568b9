// room-lossy-proxy: a UDP relay on loopback between room clients and a room server that drops a
// share of the datagrams and delays the rest, in both directions, to measure the service on a
// bad network. Bounded in time; loopback addresses only.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/room/EnetSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Datagram {
    Clock::time_point due;
    int fd;          // the socket to send from
    sockaddr_in to;  // where to
    std::vector<char> bytes;
};

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int UdpSocket(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int size = 4 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    const sockaddr_in a = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t listenPort = 0;
    std::string server = "127.0.0.1:5055";
    double loss = 0.05;
    int delayMs = 50;
    int seconds = 60;
    CLI::App app{
        "room-lossy-proxy: relays UDP between room clients and a room server on loopback, dropping a\n"
        "share of the datagrams and delaying the rest (both directions). Point clients at --listen."};
    app.add_option("--listen", listenPort, "Loopback port the clients use")->required();
    app.add_option("--server", server, "The room server, 127.0.0.1:PORT")->capture_default_str();
    app.add_option("--loss", loss, "Share of datagrams dropped, each way")
        ->check(CLI::Range(0.0, 0.5))
        ->capture_default_str();
    app.add_option("--delay-ms", delayMs, "Delay of every datagram, each way")
        ->check(CLI::Range(0, 2000))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "How long the proxy runs")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    std::string host;
    std::uint16_t serverPort = 0;
    if (!room::ParseHostPort(server, &host, &serverPort) || host != "127.0.0.1") {
        std::fprintf(stderr, "room-lossy-proxy: the server must be 127.0.0.1:PORT\n");
        return 2;
    }
    const int front = UdpSocket(listenPort);
    if (front < 0) {
        std::fprintf(stderr, "room-lossy-proxy: cannot bind 127.0.0.1:%u\n", listenPort);
        return 1;
    }
    const sockaddr_in serverAddress = Loopback(serverPort);
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> upstreamOf;  // client address to its socket
    std::map<int, sockaddr_in> clientOf;                                // and back
    std::deque<Datagram> queue;                                         // one delay: already in time order
    std::mt19937 random(12345);
    std::bernoulli_distribution dropped(loss);
    long long relayed = 0, lost = 0;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<char> buffer(65536);
    while (Clock::now() < until) {
        std::vector<pollfd> fds{{front, POLLIN, 0}};
        for (auto& [fd, client] : clientOf)
            fds.push_back({fd, POLLIN, 0});
        int waitMs = 5;
        if (!queue.empty()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().due - Clock::now());
            waitMs = std::max<int>(0, std::min<int>(waitMs, static_cast<int>(left.count())));
        }
        poll(fds.data(), fds.size(), waitMs);
        for (const pollfd& p : fds) {
            if (!(p.revents & POLLIN))
                continue;
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = recvfrom(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0)
                    break;
                Datagram d;
                d.due = Clock::now() + std::chrono::milliseconds(delayMs);
                d.bytes.assign(buffer.begin(), buffer.begin() + n);
                if (p.fd == front) {
                    auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
                    auto it = upstreamOf.find(key);
                    if (it == upstreamOf.end()) {
                        const int up = UdpSocket(0);
                        it = upstreamOf.emplace(key, up).first;
                        clientOf[up] = from;
                    }
                    d.fd = it->second;
                    d.to = serverAddress;
                } else {
                    d.fd = front;
                    d.to = clientOf[p.fd];
                }
                if (dropped(random)) {
                    ++lost;
                } else {
                    queue.push_back(std::move(d));
                }
            }
        }
        const auto now = Clock::now();
        while (!queue.empty() && queue.front().due <= now) {
            const Datagram& d = queue.front();
            sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
                   sizeof d.to);
            ++relayed;
            queue.pop_front();
        }
    }
    std::printf("{\"relayed\":%lld,\"dropped\":%lld}\n", relayed, lost);
    return 0;
}
