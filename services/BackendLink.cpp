/*
 * Gives a component its backend services and reads identity from the current session. services()
 * creates its object on first use and keeps it; without a session it returns null and tries again
 * next time.
 */
#include "services/BackendLink.h"

#include "platform/backend/Services.h"

BackendLink::BackendLink() = default;

// Ends the guard before services_ is destroyed, so guarded handlers do nothing from here on.
BackendLink::~BackendLink() {
    alive_.reset();
}

backendclient::PlayerServices* BackendLink::services() {
    if (!services_ && backendclient::CurrentSession()) {
        services_ = std::make_unique<backendclient::PlayerServices>(backendclient::CurrentSession());
    }
    return services_.get();
}

std::string BackendLink::playerId() const {
    const auto& session = backendclient::CurrentSession();
    return session ? session->playerId() : "";
}

std::string BackendLink::baseUrl() const {
    const auto& session = backendclient::CurrentSession();
    return session ? session->baseUrl() : "";
}

bool BackendLink::local() const {
    const auto& session = backendclient::CurrentSession();
    return session && session->local();
}
