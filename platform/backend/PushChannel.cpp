#include "platform/backend/PushChannel.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/backend/BackendSession.h"
#include "platform/engine/Log.h"

namespace backendclient {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kRetrySeconds = 5;

}  // namespace

PushChannel::~PushChannel() {
    *alive_ = false;
}

uint64_t PushChannel::Start(OnMessage onMessage, int waitSeconds) {
    onMessage_ = std::move(onMessage);
    wait_ = waitSeconds;
    retryAt_ = 0;
    if (!inFlight_) {
        Ask();
    }
    return ++listener_;
}

void PushChannel::Stop(uint64_t listener) {
    if (listener == listener_) {
        onMessage_ = nullptr;
    }
}

void PushChannel::Poll() {
    if (onMessage_ && !inFlight_ && retryAt_ > 0 && SteadySeconds() >= retryAt_) {
        retryAt_ = 0;
        Ask();
    }
}

void PushChannel::Ask() {
    inFlight_ = true;
    const std::weak_ptr<bool> alive = alive_;
    const double sent = SteadySeconds();
    session_.Call(
        "GET", "/push?wait=" + std::to_string(wait_), "",
        [this, alive, sent](const Answer& a) {
            if (alive.expired()) {
                return;
            }
            inFlight_ = false;
            if (!a.ok) {
                engine::Log::Warning("Push messages: " + a.error);
                retryAt_ = SteadySeconds() + kRetrySeconds;
                return;
            }
            const nlohmann::json messages = a.body.value("messages", nlohmann::json::array());
            for (const nlohmann::json& m : messages) {
                if (onMessage_) {
                    onMessage_(m.value("from", ""), m.value("message", ""));
                }
            }
            // The next poll goes out from Poll(): at once after a long wait, later when the backend does not
            // hold requests (the embedded one answers at once).
            const bool held = SteadySeconds() - sent >= 1;
            retryAt_ = SteadySeconds() + (messages.empty() && !held ? kRetrySeconds : 0.001);
        },
        {}, long(wait_ + 10) * 1000);
}

}  // namespace backendclient
