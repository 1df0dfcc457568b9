#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpTypes.h"

namespace backendclient {

class PushChannel;

// The answer to one backend request. `ok`: a 2xx answer with a JSON body. Otherwise `error` says what went
// wrong: no answer at all (`status` 0) or the service's refusal (its status, code and message).
struct Answer {
    bool ok = false;
    long status = 0;
    nlohmann::json body;
    std::string text;  // the body as it came
    std::string code;
    std::string error;
};
using AnswerDone = std::function<void(const Answer&)>;

// The device login and the session with the game backend. The device secret lives in the data directory
// (file "device-secret", readable by its owner only); the first login with it creates the player. Every
// request carries the session token; a token the service no longer knows is replaced by one new login.
// Main thread only; callbacks arrive through the transport, between frames.
class BackendSession {
public:
    enum class Link { NotYet, Online, Unreachable, Refused };

    BackendSession(http::Transport& transport, std::string baseUrl, std::string dataDir);
    ~BackendSession();
    BackendSession(const BackendSession&) = delete;
    BackendSession& operator=(const BackendSession&) = delete;

    // Logs in with this device (creating the player with `name` on first use); the answer's body holds
    // "player", "token" and "profile".
    void Login(const std::string& name, AnswerDone done);
    // One request with the session token. `target` is the path with its query, e.g. "/leaderboard?max=5".
    void Call(const std::string& method, const std::string& target, std::string body, AnswerDone done,
              std::vector<std::pair<std::string, std::string>> headers = {}, long timeoutMs = 8000);

    const std::string& playerId() const { return playerId_; }
    const std::string& baseUrl() const { return baseUrl_; }
    Link link() const { return link_; }
    const std::string& lastError() const { return lastError_; }
    // One line for the menu: where the profile lives and whether it answers.
    std::string ConnectionLine() const;
    // Called with each new session token (after every login), for the room service's hello.
    std::function<void(const std::string& token)> onToken;
    // Marks the session as one that runs on this device (the line then says so).
    void SetLocal(bool local) { local_ = local; }
    bool local() const { return local_; }
    // The client's one push long-poll, shared by every screen that listens.
    PushChannel& push();

private:
    bool DeviceSecret(std::string& secret, std::string& error);
    void Send(const std::string& method, const std::string& target, std::string body,
              std::vector<std::pair<std::string, std::string>> headers, long timeoutMs, bool mayLogInAgain,
              AnswerDone done);
    Answer Read(const http::Response& r, const std::string& what);

    http::Transport& transport_;
    std::string baseUrl_;
    std::string dataDir_;
    std::string token_;
    std::string playerId_;
    std::string name_;
    Link link_ = Link::NotYet;
    std::string lastError_;
    bool local_ = false;
    std::unique_ptr<PushChannel> push_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace backendclient
