#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace backendtest {

// A client that writes HTTP bytes by hand over a real socket, as a hostile one would: half a header, a
// duplicated key, a byte now and then. `from` picks the local loopback address (127.0.0.2 is another client).
class RawHttp {
public:
    RawHttp(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawHttp() { ::close(fd_); }
    RawHttp(const RawHttp&) = delete;
    RawHttp& operator=(const RawHttp&) = delete;

    bool connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // What the server sent within `seconds`, up to its close or a whole answer; `closed` says it closed.
    std::string Receive(double seconds, bool* closed = nullptr) {
        std::string in;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) {
                    *closed = true;
                }
                break;
            }
            in.append(buffer, size_t(n));
            const size_t head = in.find("\r\n\r\n");
            const size_t length = in.find("Content-Length: ");
            if (head != std::string::npos && length != std::string::npos && length < head &&
                in.size() >= head + 4 + std::stoul(in.substr(length + 16))) {
                break;
            }
        }
        return in;
    }
    // One whole request with a JSON body; the answer's status line and body.
    std::string Request(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& token = "") {
        std::string head =
            method + " " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
        if (!token.empty()) {
            head += "Authorization: Bearer " + token + "\r\n";
        }
        Send(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return Receive(10);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The status of an answer's first line, 0 without one.
inline int StatusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

}  // namespace backendtest
