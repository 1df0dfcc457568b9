#pragma once

#include <functional>
#include <memory>
#include <string>

namespace backend {

class Service;

// What one client may hold of the HTTP port. A slow client costs a buffer, never a thread: requests are read
// by one event loop and reach the service's threads only once they are whole.
struct HttpLimits {
    int headerSeconds = 10;  // from a request's first byte to the end of its header
    int bodySeconds = 10;    // from the end of the header to the end of the body
    int idleSeconds = 10;    // a kept-alive connection between requests
    int writeSeconds = 10;   // to take an answer
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 100;
};

// The service on an HTTP/1.1 port: every whole request goes to Service::Handle on one of `threads` threads.
class HttpServer {
public:
    using LogSink = std::function<void(const std::string& line)>;

    explicit HttpServer(Service& service, int threads = 32, HttpLimits limits = {}, LogSink log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds HOST:PORT (port 0: a free one) and serves on threads of its own; false with a message when the
    // address cannot be used.
    bool Start(const std::string& listen, std::string& error);
    int Port() const { return port_; }
    // Stops accepting, ends waiting long-polls and joins the threads.
    void Stop();

private:
    struct Impl;
    Service& service_;
    int threads_;
    HttpLimits limits_;
    LogSink log_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace backend
