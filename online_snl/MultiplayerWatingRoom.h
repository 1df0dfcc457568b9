#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomListener.h"

namespace engine {
class InputField;
class Object;
}  // namespace engine
namespace room {
class RoomClient;
}

// An earlier, simpler waiting screen of a fixed room name, on game version "1" (so it never meets the rooms
// of the menu's matchmaking): a connecting panel, a lobby panel (create "Quillon" or join a typed name) and
// an in-room panel with the two player markers and the start button, shown with two players.
class MultiplayerWatingRoom : public engine::Component, public room::RoomListener {
public:
    static constexpr const char* kGameVersion = "1";
    static constexpr const char* kRoomName = "Quillon";

    // Scene data.
    engine::Object* game = nullptr;  // connecting
    engine::Object* gm2 = nullptr;   // lobby
    engine::Object* gm3 = nullptr;   // in the room
    engine::Object* p1 = nullptr;
    engine::Object* p2 = nullptr;
    engine::Object* joinButton = nullptr;
    int k = 0;  // 1 once the connection has been noticed

    MultiplayerWatingRoom();
    ~MultiplayerWatingRoom() override;

    void CreateRoom();
    void JoinRoom(const engine::InputField* field);
    void StartGame();
    void LeaveGame();

    void OnConnected() override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const room::Player&) override { SlotRule(); }
    void OnPlayerLeftRoom(const room::Player&) override { SlotRule(); }

    const char* TypeName() const override { return "MultiplayerWatingRoom"; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    // The scene the start button loads, in step with the room.
    virtual std::string StartScene() const;

private:
    void Connect();
    void SlotRule();
    void Panels(bool connecting, bool lobby, bool inRoom);

    room::RoomClient* client_ = nullptr;
};

// The same screen, whose start button loads the online chess match.
class MultiplayerWatingRoomTRIAL : public MultiplayerWatingRoom {
public:
    const char* TypeName() const override { return "MultiplayerWatingRoomTRIAL"; }

protected:
    std::string StartScene() const override { return "Chess_GP_Multiplayer"; }
};
