#include "platform/backend/BackendSession.h"

#include "platform/backend/PushChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/engine/Log.h"

namespace backendclient {

using nlohmann::json;

namespace {

// 32 bytes from the system's random source, as hex.
bool NewSecret(std::string& secret) {
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[32];
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        return false;
    }
    static const char* hex = "0123456789abcdef";
    secret.clear();
    // The high half of each byte comes first, so 0x3f becomes "3f". The 32 bytes make 64
    // characters, well over the minimum that DeviceSecret accepts when it reads the file back.
    for (unsigned char b : bytes) {
        secret += hex[b >> 4];
        secret += hex[b & 15];
    }
    return true;
}

}  // namespace

BackendSession::BackendSession(http::Transport& transport, std::string baseUrl, std::string dataDir)
    : transport_(transport), baseUrl_(std::move(baseUrl)), dataDir_(std::move(dataDir)) {
    // Targets such as "/login" bring their own slash, so a base ending in "//" loses both.
    while (!baseUrl_.empty() && baseUrl_.back() == '/') {
        baseUrl_.pop_back();
    }
}

BackendSession::~BackendSession() {
    *alive_ = false;
}

PushChannel& BackendSession::push() {
    if (!push_) {
        push_ = std::make_unique<PushChannel>(*this);
    }
    return *push_;
}

bool BackendSession::DeviceSecret(std::string& secret, std::string& error) {
    const std::string path = dataDir_ + "/device-secret";
    std::ifstream in(path);
    // A file that is missing, or whose first line is under 32 characters, counts as no secret. A
    // new one then replaces it, and the backend is given a different device value from then on.
    if (in && std::getline(in, secret) && secret.size() >= 32) {
        return true;
    }
    if (!NewSecret(secret)) {
        error = "no random bytes for the device secret";
        return false;
    }
    // Owner-only from the start: the secret is this device's login.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string line = secret + "\n";
    // A short write counts as a failure. The data is flushed before the rename, so the final path
    // holds either its previous content or a complete new line, not a partial one.
    const bool written =
        fd >= 0 && ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write the device secret to " + path;
        return false;
    }
    return true;
}

void BackendSession::Login(const std::string& name, AnswerDone done) {
    // Kept for the automatic login in Send, which has no other source for the name.
    name_ = name;
    std::string secret;
    std::string error;
    // Without a secret no request is made, and done runs before Login returns.
    if (!DeviceSecret(secret, error)) {
        lastError_ = error;
        Answer a;
        a.error = error;
        done(a);
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    // The false forbids a renewed login: a 401 to the login itself goes to the caller instead of
    // starting another login.
    Send("POST", "/login", json{{"device", secret}, {"name", name}}.dump(), {}, 8000, false,
         [this, alive, done](const Answer& a) {
             if (alive.expired()) {
                 return;
             }
             if (a.ok && a.body.contains("token") && a.body["token"].is_string() &&
                 a.body.contains("player")) {
                 // The token is stored before onToken and done run, so a request made from either
                 // already carries it.
                 token_ = a.body["token"].get<std::string>();
                 playerId_ = a.body["player"].get<std::string>();
                 if (onToken) {
                     onToken(token_);
                 }
             }
             done(a);
         });
}

void BackendSession::Call(const std::string& method, const std::string& target, std::string body,
                          AnswerDone done, std::vector<std::pair<std::string, std::string>> headers,
                          long timeoutMs) {
    Send(method, target, std::move(body), std::move(headers), timeoutMs, true, std::move(done));
}

void BackendSession::Send(const std::string& method, const std::string& target, std::string body,
                          std::vector<std::pair<std::string, std::string>> headers, long timeoutMs,
                          bool mayLogInAgain, AnswerDone done) {
    http::Request request;
    request.method = method;
    request.url = baseUrl_ + target;
    request.body = body;
    request.timeoutMs = timeoutMs;
    request.headers = headers;
    if (!body.empty()) {
        request.headers.emplace_back("Content-Type", "application/json");
    }
    if (!token_.empty()) {
        // The token is added to the request's copy of the headers only. The caller's own list
        // stays without it, so a repeated request picks up the new token instead of sending two.
        request.headers.emplace_back("Authorization", "Bearer " + token_);
    }
    const std::weak_ptr<bool> alive = alive_;
    // Error texts name the request without its query: "/scores?limit=5" is reported as "/scores".
    const std::string what = method + " " + target.substr(0, target.find('?'));
    // The arguments are captured by value because the answer may come after the caller's strings
    // are gone, and a repeat needs them all.
    transport_.Send(std::move(request), [=, this](const http::Response& r) {
        if (alive.expired()) {
            return;
        }
        Answer a = Read(r, what);
        // An empty name means that Login was never given one, so there is nothing to log in with
        // and the 401 is passed on.
        if (a.status == 401 && mayLogInAgain && !name_.empty()) {
            // The token expired or the service forgot it: one new login, then the same request again.
            Login(name_, [=, this](const Answer& login) {
                if (alive.expired()) {
                    return;
                }
                if (!login.ok) {
                    // The caller gets the answer of the failed login, not the 401 that led to it.
                    done(login);
                    return;
                }
                // Passing false limits this to one repeat; a second 401 reaches the caller.
                Send(method, target, body, headers, timeoutMs, false, done);
            });
            return;
        }
        done(a);
    });
}

Answer BackendSession::Read(const http::Response& r, const std::string& what) {
    Answer a;
    if (!r.ok) {
        link_ = Link::Unreachable;
        a.error = "cannot reach the backend at " + baseUrl_ + " (" + what + "): " + r.error;
        lastError_ = a.error;
        return a;
    }
    a.status = r.status;
    a.text = r.body;
    a.body = json::parse(r.body, nullptr, false);
    // Text that is not JSON becomes a null body, while a.text keeps the raw response.
    if (a.body.is_discarded()) {
        a.body = json();
    }
    // Success needs both a 2xx status and a JSON value other than null, so a 200 with an HTML page
    // is reported as an error.
    if (r.status >= 200 && r.status < 300 && !a.body.is_null()) {
        link_ = Link::Online;
        a.ok = true;
        return a;
    }
    // Other error statuses, 500 included, still count as online, because the server did answer.
    link_ = r.status == 401 || r.status == 403 ? Link::Refused : Link::Online;
    if (a.body.is_object() && a.body.contains("error") && a.body["error"].is_string()) {
        a.code = a.body["error"].get<std::string>();
    }
    const std::string message =
        a.body.is_object() && a.body.contains("message") && a.body["message"].is_string()
            ? a.body["message"].get<std::string>()
            : r.body.substr(0, 200);
    // A 404 with code "not_found" and message "no such game" reads "GET /games: HTTP 404
    // not_found: no such game". Without a message, up to 200 bytes of the raw body take its place.
    a.error =
        what + ": HTTP " + std::to_string(r.status) + (a.code.empty() ? "" : " " + a.code) + ": " + message;
    lastError_ = a.error;
    return a;
}

std::string BackendSession::ConnectionLine() const {
    // A local profile takes precedence, whatever the last request did to link_.
    if (local_) {
        return "Profile on this device";
    }
    switch (link_) {
        case Link::NotYet:
            return "Connecting to " + baseUrl_;
        case Link::Online:
            return "Online: " + baseUrl_;
        case Link::Unreachable:
            return "Offline: cannot reach " + baseUrl_;
        case Link::Refused:
            return "Offline: the server refused the login";
    }
    return "";
}

}  // namespace backendclient
