/*
 * Ties the push connection to this component's life: OnStart opens it, OnUpdate drives it with
 * Poll and OnDestroy stops it.
 */
#include "services/PushConfig.h"

#include "platform/engine/Log.h"

void PushConfig::OnStart() {
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        return;
    }
    // The session that the long-poll carries is this device's registration with the push service.
    OnTokenReceived(link_.playerId());
    services->StartPush(
        [this](const std::string& from, const std::string& message) { OnMessageReceived(from, message); });
}

void PushConfig::OnUpdate() {
    if (backendclient::PlayerServices* services = link_.services()) {
        services->Poll();
    }
}

// The callback given to StartPush holds a plain this pointer, so the push has to be stopped before
// the component is gone.
void PushConfig::OnDestroy() {
    if (backendclient::PlayerServices* services = link_.services()) {
        services->StopPush();
    }
}

void PushConfig::OnTokenReceived(const std::string&) {
    engine::Log::Info(kPrefix);
}

void PushConfig::OnMessageReceived(const std::string& from, const std::string&) {
    engine::Log::Info(std::string(kPrefix) + from);
}
