#include "server/backend/server/HttpServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/backend/OperatorPage.h"
#include "server/backend/Service.h"

namespace backend {

struct HttpServer::Impl {
    httplib::Server server;
};

namespace {

// The HTTP library listens with a backlog of 5, so a burst of new connections (clients coming back after a
// restart) overflows it and their first requests fail. Listening again on the same socket widens it.
void WidenBacklog(int port) {
    const int most = int(sysconf(_SC_OPEN_MAX) > 0 ? std::min<long>(sysconf(_SC_OPEN_MAX), 65536) : 1024);
    for (int fd = 3; fd < most; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t addressSize = sizeof address;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0) {
            continue;
        }
        const int bound =
            address.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
            : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                            : -1;
        if (bound == port) {
            ::listen(fd, SOMAXCONN);
        }
    }
}

}  // namespace

HttpServer::HttpServer(Service& service, int threads) : service_(service), threads_(threads) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const std::string& listen, std::string& error) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "the HTTP address must be HOST:PORT, got \"" + listen + "\"";
        return false;
    }
    const std::string host = listen.substr(0, colon);
    int port = -1;
    try {
        port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
    }
    if (port < 0 || port > 65535) {
        error = "the HTTP port must be 0 to 65535, got \"" + listen.substr(colon + 1) + "\"";
        return false;
    }
    impl_ = std::make_unique<Impl>();
    httplib::Server& s = impl_->server;
    const int threads = threads_;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // One byte over the service's limit reaches it, so the answer is the service's own JSON error.
    s.set_payload_max_length(service_.settings().maxBodyBytes + 1);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    // An idle kept-alive connection holds a thread, and Stop() waits for it: keep them short.
    s.set_keep_alive_timeout(2);
    s.set_keep_alive_max_count(100000);  // a busy client keeps its connection instead of racing a close
    s.set_tcp_nodelay(true);             // answers are small: no waiting for the peer's acknowledgement
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Call call;
        call.method = req.method;
        const std::string& target = req.target.empty() ? req.path : req.target;
        const size_t q = target.find('?');
        call.path = target.substr(0, q);
        call.query = q == std::string::npos ? "" : target.substr(q + 1);
        call.authorization = req.get_header_value("Authorization");
        call.idempotencyKey = req.get_header_value("Idempotency-Key");
        call.body = req.body;
        const Reply reply = service_.Handle(call);
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    };
    // The operator's page: static, the same for everyone; what it shows comes from the operator's requests.
    s.Get("/operator", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy", kOperatorPagePolicy);
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Cache-Control", "no-store");
        res.set_content(OperatorPage(), "text/html; charset=utf-8");
    });
    for (const char* pattern : {R"(/.*)"}) {
        s.Get(pattern, handle);
        s.Post(pattern, handle);
        s.Put(pattern, handle);
        s.Delete(pattern, handle);
        s.Patch(pattern, handle);
    }
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            const std::string code = res.status == 413 ? "body-too-large" : "bad-request";
            res.set_content(
                R"({"error":")" + code + R"(","message":"HTTP )" + std::to_string(res.status) + R"("})",
                "application/json");
        }
    });
    port_ = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        error = "cannot listen for HTTP on " + listen;
        impl_.reset();
        port_ = 0;
        return false;
    }
    WidenBacklog(port_);
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop() that comes before the accept loop has started is lost and the loop then runs for ever, so
    // Start returns only once the loop runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!impl_->server.is_running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HttpServer::Stop() {
    if (!impl_) {
        return;
    }
    service_.Stop();
    impl_->server.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    impl_.reset();
}

}  // namespace backend
