#pragma once

#include <map>
#include <memory>

#include "platform/http/HttpTypes.h"

namespace engine {
class Engine;
}

namespace http {

// An HTTP client on libcurl's multi interface, driven from the main loop: Poll() moves every transfer on
// without blocking and runs the callbacks of those that ended. Attach() makes it a pump of an engine, so the
// callbacks arrive between frames like the room service's notices.
class CurlClient : public Transport {
public:
    CurlClient();
    ~CurlClient() override;
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    void Send(Request request, Callback done) override;
    int pending() const override { return int(transfers_.size()); }

    // Advances the transfers; runs the callbacks of finished ones. Main thread only.
    void Poll();
    // Waits up to `ms` for network activity, then polls (tests and tools without a frame loop).
    void Wait(int ms);

    void Attach(engine::Engine& engine);
    void Detach();
    // Detaches only when attached to `engine` (an engine about to go away).
    void DetachFrom(const engine::Engine& engine) {
        if (engine_ == &engine) {
            Detach();
        }
    }

private:
    struct Transfer;
    void* multi_;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
    engine::Engine* engine_ = nullptr;
    int pump_ = -1;
};

// The client's one HTTP client.
CurlClient& Client();

}  // namespace http
