#pragma once

#include <string>

#include "platform/room/RoomTypes.h"

namespace room {

// Notices of the room service. They are delivered only from inside RoomClient::Service(),
// on the thread that calls it (the main thread, between frames). Override what you need.
// A listener may add or remove listeners and call any client operation from a notice.
class RoomListener {
public:
    virtual ~RoomListener() = default;

    virtual void OnConnected() {}
    virtual void OnJoinedLobby() {}
    virtual void OnJoinedRoom() {}  // after a create, join, random join or rejoin
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}  // joined, or rejoined
    // player.isInactive: the place is kept for the room's player time to live; a second notice
    // with isInactive false follows when that place is given up for good.
    virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
    virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
    virtual void OnRoomPropertiesUpdated(const Value::Map& /*changed*/) {}
    virtual void OnEvent(const EventData& /*event*/) {}
    // After a rejoin that asked for what its place missed (RejoinRoom does): every missed message has
    // been delivered, in order and like a live one (Replay::Complete), or none could be (Replay::Lost).
    // Between OnJoinedRoom and this notice the room moves from how it was when the place went inactive
    // to how it is now; from here on the traffic is live.
    virtual void OnRoomResumed(Replay /*replay*/) {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
};

}  // namespace room
