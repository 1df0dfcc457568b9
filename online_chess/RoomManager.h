#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomTypes.h"

namespace online {
class RoomListenerComponent;
}

namespace MultiPlayerChess {

// Makes sure the device is in a room, beside the online chess match: connects when needed, joins the lobby,
// then joins (or creates) the preferred room, or a random one; gives up after a time-out. A failed named join
// creates a room of the service's choosing instead. A device already in a room stays as it is.
class RoomManager : public engine::Component {
public:
    static constexpr double kTimeoutSeconds = 300;
    static constexpr const char* kGameVersion = "1";

    online::RoomListenerComponent* listener = nullptr;  // scene data: hears the failed named join

    // True when the last attempt gave up without a room.
    bool DidTimeout = false;

    void JoinOrCreateRoom(const std::string& preferredRoomName);

    // The options every room made here has: two players, an empty room lives 5 seconds.
    static room::RoomOptions Options();

    const char* TypeName() const override { return "RoomManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;

private:
    engine::Routine TimeoutRoutine(double timeout);
    engine::Routine JoinRoutine(std::string preferredRoomName);
};

}  // namespace MultiPlayerChess
