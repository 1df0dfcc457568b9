// Slow HTTP clients against the backend's port: many connections from one address, each sending a header
// byte now and then and never finishing it (reconnecting when the server cuts one off), while a client of
// another address asks for one request after another on fresh connections. Prints, as JSON, how long that
// client's requests took and how many slow connections the server held open at the end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

int Connect(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Closed(int fd) {
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    // An answer (the server's 408) or the end: either way the server let this one go.
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// One request on a fresh connection; its time in milliseconds, or a negative number when it got no answer
// within `timeoutMs`.
double Probe(const std::string& from, int port, int timeoutMs) {
    const auto start = SteadyClock::now();
    const int fd = Connect(from, port);
    if (fd < 0) {
        return -1;
    }
    const std::string request = "GET /profile HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n";
    double ms = -1;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        pollfd p{fd, POLLIN, 0};
        const int left =
            timeoutMs -
            int(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
        char buffer[512];
        if (left > 0 && ::poll(&p, 1, left) == 1 && ::recv(fd, buffer, sizeof buffer, 0) > 12 &&
            std::string(buffer, 9) == "HTTP/1.1 ") {
            ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        }
    }
    ::close(fd);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Slow HTTP clients from one address against the backend, and the requests of another");
    int port = 5080;
    int slow = 1000;
    int byteEveryMs = 3000;
    int seconds = 20;
    int probeEveryMs = 50;
    int probeTimeoutMs = 2000;
    std::string slowFrom = "127.0.0.1";
    std::string probeFrom = "127.0.0.2";
    app.add_option("--port", port, "The backend's HTTP port on 127.0.0.1")->required();
    app.add_option("--slow", slow, "Slow connections kept open from one address")->capture_default_str();
    app.add_option("--byte-every-ms", byteEveryMs, "Each slow connection sends a header byte this often")
        ->capture_default_str();
    app.add_option("--seconds", seconds, "How long to measure")->capture_default_str();
    app.add_option("--probe-every-ms", probeEveryMs, "The other client's pause between its requests")
        ->capture_default_str();
    app.add_option("--probe-timeout-ms", probeTimeoutMs, "A request not answered within this has failed")
        ->capture_default_str();
    app.add_option("--slow-from", slowFrom, "Local address of the slow connections")->capture_default_str();
    app.add_option("--probe-from", probeFrom, "Local address of the other client")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    const std::string header = "GET /profile HTTP/1.1\r\nHost: bench\r\nX-Slow: ";
    std::vector<int> fds(size_t(slow), -1);
    std::vector<size_t> sent(size_t(slow), 0);
    std::atomic<bool> done{false};
    std::atomic<int> reconnects{0};
    std::atomic<int> open{0};
    std::thread attacker([&] {
        // The connections take their turns spread over the interval, as many independent clients would.
        const auto start = SteadyClock::now();
        for (uint64_t round = 0; !done; ++round) {
            if (fds.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(byteEveryMs));  // a run without them
            }
            for (size_t i = 0; i < fds.size() && !done; ++i) {
                const auto due = start + std::chrono::milliseconds(int64_t(round) * byteEveryMs +
                                                                   int64_t(i) * byteEveryMs / slow);
                std::this_thread::sleep_until(due);
                if (fds[i] >= 0 && Closed(fds[i])) {
                    ::close(fds[i]);
                    fds[i] = -1;
                    ++reconnects;
                }
                if (fds[i] < 0) {
                    fds[i] = Connect(slowFrom, port);
                    sent[i] = 0;
                }
                if (fds[i] >= 0) {
                    const char byte = sent[i] < header.size() ? header[sent[i]] : 'a';
                    if (::send(fds[i], &byte, 1, MSG_NOSIGNAL) == 1) {
                        ++sent[i];
                    }
                }
            }
            int n = 0;
            for (int fd : fds) {
                n += fd >= 0 && !Closed(fd);
            }
            open = n;
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(byteEveryMs + 500));  // every slow one is in
    std::vector<double> times;
    int failed = 0;
    const auto until = SteadyClock::now() + std::chrono::seconds(seconds);
    while (SteadyClock::now() < until) {
        const double ms = Probe(probeFrom, port, probeTimeoutMs);
        if (ms < 0) {
            ++failed;
        } else {
            times.push_back(ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(probeEveryMs));
    }
    done = true;
    attacker.join();
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times.empty() ? nullptr : nlohmann::json(times[size_t(p * double(times.size() - 1))]);
    };
    const nlohmann::json out{{"slow_connections", slow},
                             {"slow_open_at_end", open.load()},
                             {"slow_reconnects", reconnects.load()},
                             {"requests", times.size() + size_t(failed)},
                             {"answered", times.size()},
                             {"failed", failed},
                             {"ms_p50", percentile(0.5)},
                             {"ms_p99", percentile(0.99)},
                             {"ms_max", times.empty() ? nullptr : nlohmann::json(times.back())}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
