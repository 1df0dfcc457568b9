#pragma once

#include <memory>
#include <string>
#include <thread>

namespace backend {

class Service;

// The service on an HTTP port: every request goes to Service::Handle on one of the server's threads.
class HttpServer {
public:
    explicit HttpServer(Service& service, int threads = 32);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds HOST:PORT (port 0: a free one) and serves on a thread of its own; false with a message when the
    // address cannot be used.
    bool Start(const std::string& listen, std::string& error);
    int Port() const { return port_; }
    // Stops accepting, ends waiting long-polls and joins the threads.
    void Stop();

private:
    struct Impl;
    Service& service_;
    int threads_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace backend
