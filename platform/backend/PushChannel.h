#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace backendclient {

class BackendSession;

// The client's one push long-poll on its session. Screens come and go (every menu load makes a new listener)
// while a long-poll stays held by the backend for up to its wait; one channel per session means a new
// listener takes over the poll already on its way instead of sending another. Main thread only.
class PushChannel {
public:
    using OnMessage = std::function<void(const std::string& from, const std::string& message)>;

    explicit PushChannel(BackendSession& session) : session_(session) {}
    ~PushChannel();
    PushChannel(const PushChannel&) = delete;
    PushChannel& operator=(const PushChannel&) = delete;

    // Makes `onMessage` the listener, replacing any other, and keeps a long-poll going. The number it returns
    // names this listener for Stop.
    uint64_t Start(OnMessage onMessage, int waitSeconds);
    // Ends listener `listener`'s turn; a later listener's is kept. No new poll goes out without a listener.
    void Stop(uint64_t listener);
    // Sends the next poll when one is due; call it once per frame.
    void Poll();

    bool inFlight() const { return inFlight_; }

private:
    void Ask();

    BackendSession& session_;
    OnMessage onMessage_;
    uint64_t listener_ = 0;
    int wait_ = 25;
    bool inFlight_ = false;
    double retryAt_ = 0;  // steady seconds; 0: nothing waits
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace backendclient
