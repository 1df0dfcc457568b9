#include "server/backend/server/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/backend/Input.h"
#include "server/backend/OperatorPage.h"
#include "server/backend/Service.h"

namespace backend {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMaxHeaderBytes = 16 * 1024;

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string Answer(int status, const std::string& type, const std::string& body, bool keepAlive,
                   const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out + body;
}

std::string ErrorAnswer(int status, const std::string& code, const std::string& message) {
    const std::string body = R"({"error":")" + code + R"(","message":")" + message + R"("})";
    return Answer(status, "application/json", body, false);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A request head as read from the wire; `error` set (with its status) when it cannot be served.
struct Head {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
    size_t bodyBytes = 0;
    bool keepAlive = true;
    int errorStatus = 0;
    std::string errorCode;
    std::string errorMessage;
};

Head ParseHead(const std::string& text, size_t maxBody) {
    Head h;
    auto fail = [&](int status, const char* code, const char* message) {
        h.errorStatus = status;
        h.errorCode = code;
        h.errorMessage = message;
        return h;
    };
    size_t lineEnd = text.find("\r\n");
    const std::string line = text.substr(0, lineEnd);
    const size_t s1 = line.find(' ');
    const size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    if (s1 == std::string::npos || s2 == std::string::npos || line.find(' ', s2 + 1) != std::string::npos) {
        return fail(400, "bad-request", "the request line is not METHOD TARGET HTTP/1.1");
    }
    h.method = line.substr(0, s1);
    h.target = line.substr(s1 + 1, s2 - s1 - 1);
    const std::string version = line.substr(s2 + 1);
    if ((version != "HTTP/1.1" && version != "HTTP/1.0") || h.target.empty() || h.target[0] != '/') {
        return fail(400, "bad-request", "the request line is not METHOD TARGET HTTP/1.1");
    }
    for (size_t at = lineEnd + 2; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        const std::string field = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        if (field.empty()) {
            break;
        }
        const size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0 || field[0] == ' ' || field[0] == '\t' ||
            field.find_first_of(" \t") < colon) {
            return fail(400, "bad-request", "a header line is not NAME: VALUE");
        }
        const std::string name = Lower(field.substr(0, colon));
        if (h.headers.count(name) && (name == "content-length" || name == "authorization")) {
            return fail(400, "bad-request", "a header that must come once came twice");
        }
        h.headers[name] = Trim(field.substr(colon + 1));
    }
    if (h.headers.count("transfer-encoding")) {
        return fail(411, "length-required", "send the body with a Content-Length, not chunked");
    }
    if (auto it = h.headers.find("content-length"); it != h.headers.end()) {
        const std::string& n = it->second;
        if (n.empty() || n.size() > 12 || n.find_first_not_of("0123456789") != std::string::npos) {
            return fail(400, "bad-request", "Content-Length is not a number");
        }
        h.bodyBytes = size_t(std::stoull(n));
        if (h.bodyBytes > maxBody) {
            return fail(413, "body-too-large", "the body is too large");
        }
    }
    const std::string connection = Lower(h.headers.count("connection") ? h.headers["connection"] : "");
    h.keepAlive = version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                        : connection.find("keep-alive") != std::string::npos;
    return h;
}

std::string PeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    }
    const std::string out = text;
    return out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos ? out.substr(7) : out;
}

}  // namespace

struct HttpServer::Impl {
    enum class State { Reading, Handling, Writing };
    struct Conn {
        int fd = -1;
        std::string address;
        std::string group;  // what the per-address cap counts it as
        std::string in;
        std::string out;
        size_t sent = 0;
        State state = State::Reading;
        bool started = false;     // a byte of the current request has come
        bool headerDone = false;  // its header is whole, its body still coming
        SteadyClock::time_point deadline;
        bool closeAfterWrite = false;
        bool unwatched = false;  // left the loop's watch while its request was handled
        bool broken = false;     // and the connection failed meanwhile
    };
    struct Job {
        uint64_t conn;
        Call call;
        bool keepAlive;
    };
    struct Done {
        uint64_t conn;
        std::string answer;
        bool keepAlive;
    };

    Service& service;
    HttpLimits limits;
    LogSink log;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::thread loop;
    std::vector<std::thread> workers;

    std::unordered_map<uint64_t, Conn> conns;
    std::unordered_map<std::string, int> perAddress;
    uint64_t nextId = 1;

    std::mutex mutex;
    std::condition_variable jobArrived;
    std::deque<Job> jobs;
    std::vector<Done> done;
    bool stopping = false;

    // Refusals are counted and logged at most once a second, so a flood cannot fill the log.
    std::map<std::string, int> refusals;
    std::string lastRefusedAddress;
    SteadyClock::time_point lastRefusalLog;

    Impl(Service& s, HttpLimits l, LogSink lg) : service(s), limits(l), log(std::move(lg)) {}

    void Refused(const std::string& what, const std::string& address) {
        ++refusals[what];
        lastRefusedAddress = address;
    }

    void FlushRefusals(SteadyClock::time_point now) {
        if (refusals.empty() || now - lastRefusalLog < std::chrono::seconds(1)) {
            return;
        }
        lastRefusalLog = now;
        if (log) {
            std::string line = "HTTP refused";
            for (const auto& [what, count] : refusals) {
                line += " " + std::to_string(count) + " " + what + ";";
            }
            log(line + " last from " + lastRefusedAddress);
        }
        refusals.clear();
    }

    void Watch(uint64_t id, Conn& c, uint32_t events) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = id;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &e);
    }

    void Close(uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end()) {
            return;
        }
        epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
        ::close(it->second.fd);
        if (--perAddress[it->second.group] <= 0) {
            perAddress.erase(it->second.group);
        }
        conns.erase(it);
    }

    void AcceptAll(SteadyClock::time_point now) {
        for (;;) {
            sockaddr_storage address{};
            socklen_t size = sizeof address;
            const int fd =
                accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;  // EAGAIN, or out of descriptors: the rest wait in the backlog
            }
            const std::string peer = PeerAddress(address);
            const std::string group = AddressGroup(peer);
            const bool full = int(conns.size()) >= limits.maxConnections;
            const auto held = perAddress.find(group);
            if (full || (held != perAddress.end() && held->second >= limits.maxConnectionsPerAddress)) {
                // The answer fits an empty socket buffer: written at once or not at all, never waited on.
                const std::string answer =
                    full ? ErrorAnswer(503, "server-full", "the server holds as many connections as it may")
                         : ErrorAnswer(429, "too-many-connections",
                                       "this address holds as many connections as it may");
                (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                Refused(full ? "connections over the server's cap" : "connections over the per-address cap",
                        peer);
                continue;
            }
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ++perAddress[group];
            const uint64_t id = nextId++;
            Conn& c = conns[id];
            c.fd = fd;
            c.address = peer;
            c.group = group;
            c.deadline = now + std::chrono::seconds(limits.idleSeconds);
            epoll_event e{};
            e.events = EPOLLIN | EPOLLRDHUP;
            e.data.u64 = id;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &e);
        }
    }

    // Sends what is left of the answer; true when the connection is still open.
    bool Flush(uint64_t id, Conn& c, SteadyClock::time_point now) {
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                Watch(id, c, EPOLLOUT | EPOLLRDHUP);
                return true;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            Close(id);
            return false;
        }
        if (c.closeAfterWrite) {
            Close(id);
            return false;
        }
        c.out.clear();
        c.sent = 0;
        c.state = State::Reading;
        c.started = false;
        c.headerDone = false;
        c.deadline = now + std::chrono::seconds(limits.idleSeconds);
        Watch(id, c, EPOLLIN | EPOLLRDHUP);
        return true;
    }

    void Reply(uint64_t id, Conn& c, std::string answer, bool keepAlive, SteadyClock::time_point now) {
        c.out = std::move(answer);
        c.sent = 0;
        c.closeAfterWrite = !keepAlive;
        c.state = State::Writing;
        c.deadline = now + std::chrono::seconds(limits.writeSeconds);
        Flush(id, c, now);
    }

    // Hands the connection's next request to the workers once it is whole.
    void TryRequest(uint64_t id, Conn& c, SteadyClock::time_point now) {
        if (c.state != State::Reading || c.in.empty()) {
            return;
        }
        if (!c.started) {
            c.started = true;
            c.deadline = now + std::chrono::seconds(limits.headerSeconds);
        }
        const size_t headEnd = c.in.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (c.in.size() > kMaxHeaderBytes) {
                Refused("headers over " + std::to_string(kMaxHeaderBytes) + " bytes", c.address);
                Reply(id, c, ErrorAnswer(431, "header-too-large", "the request header is too large"), false,
                      now);
            }
            return;
        }
        Head head = ParseHead(c.in.substr(0, headEnd + 2), service.settings().maxBodyBytes + 1);
        if (head.errorStatus) {
            Refused("malformed requests", c.address);
            Reply(id, c, ErrorAnswer(head.errorStatus, head.errorCode, head.errorMessage), false, now);
            return;
        }
        const size_t whole = headEnd + 4 + head.bodyBytes;
        if (c.in.size() < whole) {
            if (!c.headerDone) {
                // The body has a deadline of its own, from the end of the header.
                c.headerDone = true;
                c.deadline = now + std::chrono::seconds(limits.bodySeconds);
                auto expect = head.headers.find("expect");
                if (expect != head.headers.end() && Lower(expect->second) == "100-continue") {
                    const char* go = "HTTP/1.1 100 Continue\r\n\r\n";
                    (void)::send(c.fd, go, std::strlen(go), MSG_NOSIGNAL);
                }
            }
            return;
        }
        Job job{id, {}, head.keepAlive};
        job.call.method = head.method;
        const size_t q = head.target.find('?');
        job.call.path = head.target.substr(0, q);
        job.call.query = q == std::string::npos ? "" : head.target.substr(q + 1);
        auto header = [&](const char* name) {
            auto it = head.headers.find(name);
            return it == head.headers.end() ? std::string() : it->second;
        };
        job.call.authorization = header("authorization");
        job.call.idempotencyKey = header("idempotency-key");
        job.call.body = c.in.substr(headEnd + 4, head.bodyBytes);
        job.call.remoteAddress = c.address;
        c.in.erase(0, whole);
        c.state = State::Handling;
        Watch(id, c, EPOLLRDHUP);
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        jobArrived.notify_one();
    }

    void Read(uint64_t id, Conn& c, SteadyClock::time_point now) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.in.append(buffer, size_t(n));
                if (c.in.size() > kMaxHeaderBytes + service.settings().maxBodyBytes + 4) {
                    break;  // more than one request may carry: the rest waits for the next turn
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            Close(id);  // the peer closed, or the connection failed
            return;
        }
        TryRequest(id, c, now);
    }

    void ExpireDeadlines(SteadyClock::time_point now) {
        std::vector<uint64_t> late;
        for (auto& [id, c] : conns) {
            if (c.state != State::Handling && c.deadline <= now) {
                late.push_back(id);
            }
        }
        for (uint64_t id : late) {
            Conn& c = conns[id];
            if (c.state == State::Reading && c.started) {
                Refused("requests too slow to arrive", c.address);
                // A last word without waiting for the peer to take it; the connection closes either way.
                const std::string answer = ErrorAnswer(408, "request-timeout", "the request came too slowly");
                (void)::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            } else if (c.state == State::Writing) {
                Refused("answers not taken in time", c.address);
            }
            Close(id);
        }
    }

    void TakeDone(SteadyClock::time_point now) {
        uint64_t count = 0;
        (void)::read(wakeFd, &count, sizeof count);
        std::vector<Done> ready;
        {
            std::lock_guard lock(mutex);
            ready.swap(done);
        }
        for (Done& d : ready) {
            auto it = conns.find(d.conn);
            if (it == conns.end()) {
                continue;  // the client left meanwhile
            }
            Conn& c = it->second;
            if (c.broken) {
                Close(d.conn);
                continue;
            }
            if (c.unwatched) {
                c.unwatched = false;
                d.keepAlive = false;
                epoll_event e{};
                e.events = EPOLLRDHUP;
                e.data.u64 = d.conn;
                epoll_ctl(epollFd, EPOLL_CTL_ADD, c.fd, &e);
            }
            Reply(d.conn, c, std::move(d.answer), d.keepAlive, now);
            it = conns.find(d.conn);
            if (it != conns.end() && it->second.state == State::Reading) {
                TryRequest(d.conn, it->second, now);  // a request sent right behind the last one
            }
        }
    }

    void RunLoop() {
        std::vector<epoll_event> events(256);
        SteadyClock::time_point lastSweep = SteadyClock::now();
        for (;;) {
            const int n = epoll_wait(epollFd, events.data(), int(events.size()), 100);
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    break;
                }
            }
            const auto now = SteadyClock::now();
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == 0) {
                    AcceptAll(now);
                    continue;
                }
                if (id == UINT64_MAX) {
                    TakeDone(now);
                    continue;
                }
                auto it = conns.find(id);
                if (it == conns.end()) {
                    continue;
                }
                Conn& c = it->second;
                const uint32_t what = events[i].events;
                if (c.state == State::Handling) {
                    // Out of the loop's sight until the answer comes, so a peer gone meanwhile costs no
                    // turns: a broken connection is then closed, a half-closed one still gets its answer.
                    epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
                    c.unwatched = true;
                    c.broken = (what & (EPOLLHUP | EPOLLERR)) != 0;
                } else if (c.state == State::Writing && (what & EPOLLOUT)) {
                    if (Flush(id, c, now)) {
                        TryRequest(id, c, now);  // a request sent right behind the last one
                    }
                } else if (c.state == State::Reading && (what & (EPOLLIN | EPOLLRDHUP))) {
                    Read(id, c, now);  // what came before a close still counts
                } else if (what & (EPOLLHUP | EPOLLERR)) {
                    Close(id);
                } else if (what & EPOLLRDHUP) {
                    Watch(id, c, EPOLLOUT);  // writing: the peer may still take the answer
                }
            }
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                lastSweep = now;
                ExpireDeadlines(now);
            }
            FlushRefusals(now);
        }
        std::vector<uint64_t> all;
        for (const auto& [id, c] : conns) {
            all.push_back(id);
        }
        for (uint64_t id : all) {
            Close(id);
        }
    }

    void RunWorker() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                jobArrived.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (stopping) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            std::string answer;
            if (job.call.method == "GET" && job.call.path == "/operator") {
                // The operator's page: static, the same for everyone; what it shows comes from the operator's
                // requests.
                answer = Answer(200, "text/html; charset=utf-8", OperatorPage(), job.keepAlive,
                                {{"Content-Security-Policy", kOperatorPagePolicy},
                                 {"X-Frame-Options", "DENY"},
                                 {"X-Content-Type-Options", "nosniff"},
                                 {"Referrer-Policy", "no-referrer"},
                                 {"Cache-Control", "no-store"}});
            } else {
                const backend::Reply reply = service.Handle(job.call);
                answer = Answer(reply.status, "application/json", reply.body, job.keepAlive);
            }
            {
                std::lock_guard lock(mutex);
                done.push_back({job.conn, std::move(answer), job.keepAlive});
            }
            const uint64_t one = 1;
            (void)::write(wakeFd, &one, sizeof one);
        }
    }
};

HttpServer::HttpServer(Service& service, int threads, HttpLimits limits, LogSink log)
    : service_(service), threads_(threads), limits_(limits), log_(std::move(log)) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const std::string& listen, std::string& error) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "the HTTP address must be HOST:PORT, got \"" + listen + "\"";
        return false;
    }
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    int port = -1;
    try {
        size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        if (used != listen.size() - colon - 1) {
            port = -1;
        }
    } catch (const std::exception&) {
    }
    if (port < 0 || port > 65535) {
        error = "the HTTP port must be 0 to 65535, got \"" + listen.substr(colon + 1) + "\"";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = "cannot listen for HTTP on " + listen + ": unknown host";
        return false;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        error = "cannot listen for HTTP on " + listen + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    // Connections beyond the descriptors the process may open would fail at accept: the cap stays below.
    HttpLimits limits = limits_;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        limits.maxConnections = int(std::min<rlim_t>(rlim_t(limits.maxConnections),
                                                     files.rlim_cur > 256 ? files.rlim_cur - 128 : 128));
    }
    impl_ = std::make_unique<Impl>(service_, limits, log_);
    impl_->listenFd = fd;
    impl_->epollFd = epoll_create1(EPOLL_CLOEXEC);
    impl_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = 0;
    epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, fd, &e);
    e.data.u64 = UINT64_MAX;
    epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, impl_->wakeFd, &e);
    for (int i = 0; i < std::max(1, threads_); ++i) {
        impl_->workers.emplace_back([this] { impl_->RunWorker(); });
    }
    impl_->loop = std::thread([this] { impl_->RunLoop(); });
    return true;
}

void HttpServer::Stop() {
    if (!impl_) {
        return;
    }
    service_.Stop();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->jobArrived.notify_all();
    const uint64_t one = 1;
    (void)::write(impl_->wakeFd, &one, sizeof one);
    impl_->loop.join();
    for (std::thread& t : impl_->workers) {
        t.join();
    }
    ::close(impl_->listenFd);
    ::close(impl_->epollFd);
    ::close(impl_->wakeFd);
    impl_.reset();
}

}  // namespace backend
