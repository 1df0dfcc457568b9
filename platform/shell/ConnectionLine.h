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
// "Connecting to HOST:PORT...", "Online", "Offline", "Cannot reach the server at HOST:PORT", or why the
// server that was reached refused or ended the connection.
class ConnectionLine : public engine::Component, public room::RoomListener {
public:
    engine::Text* text = nullptr;

    // The line for a client state; `cause` is why the last connection ended (None or ClientDisconnect: it was
    // not a failure).
    static std::string LineFor(room::ClientState state, room::DisconnectCause cause,
                               const std::string& server);

    const char* TypeName() const override { return "ConnectionLine"; }

    void OnConnected() override { cause_ = room::DisconnectCause::None; }
    void OnDisconnected(room::DisconnectCause cause) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    room::RoomClient* client_ = nullptr;
    room::DisconnectCause cause_ = room::DisconnectCause::None;
};

}  // namespace shell
