#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomListener.h"

namespace engine {
class Text;
}
namespace room {
class RoomClient;
}

namespace shell {

// One line in the menu that says where the room service stands, so a player knows why nothing happens:
// "Connecting to HOST:PORT...", "Online", "Cannot reach the server at HOST:PORT", or "Offline".
class ConnectionLine : public engine::Component, public room::RoomListener {
public:
    engine::Text* text = nullptr;

    // The line for a client state; `failed` is whether the last attempt to connect came to nothing.
    static std::string LineFor(room::ClientState state, bool failed, const std::string& server);

    const char* TypeName() const override { return "ConnectionLine"; }

    void OnConnected() override { failed_ = false; }
    void OnDisconnected(room::DisconnectCause cause) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    room::RoomClient* client_ = nullptr;
    bool failed_ = false;
};

}  // namespace shell
