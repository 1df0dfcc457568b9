#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend/PlayerServices.h"

// A component's way to the game backend: the player services on the client's session, and a guard that drops
// answers arriving after the component is gone (a screen closed while its request was on its way).
class BackendLink {
public:
    BackendLink();
    ~BackendLink();
    BackendLink(const BackendLink&) = delete;
    BackendLink& operator=(const BackendLink&) = delete;

    // Null when the client has no session (logged once by the caller).
    backendclient::PlayerServices* services();
    // Wraps an answer handler so that it runs only while this link lives.
    template <typename F>
    auto Guard(F handler) const {
        std::weak_ptr<bool> alive = alive_;
        return [alive, handler = std::move(handler)](auto&&... args) {
            if (!alive.expired()) {
                handler(std::forward<decltype(args)>(args)...);
            }
        };
    }
    // The player's backend id and the session's base address ("" without a session).
    std::string playerId() const;
    std::string baseUrl() const;
    // The backend runs on this device, on the player's own file (no server to review requests).
    bool local() const;

private:
    std::unique_ptr<backendclient::PlayerServices> services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
