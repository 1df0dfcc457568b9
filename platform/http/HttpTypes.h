#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace http {

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long timeoutMs = 10000;
};

// `ok` is false when no answer came (no connection, a timeout); `status` and `body` are the answer's.
struct Response {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
};

using Callback = std::function<void(const Response&)>;

// Sends requests and answers each once, on the main thread, between frames.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void Send(Request request, Callback done) = 0;
    // Requests sent and not yet answered.
    virtual int pending() const = 0;
};

// Percent-encodes a URL query value: only A-Z a-z 0-9 - . _ ~ stay as they are.
std::string EncodeQueryValue(const std::string& text);

}  // namespace http
