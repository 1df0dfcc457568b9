/*
 * Answers room calls with fixed values, so the game can run the same code with or without a
 * connection. The settings handed to Connect are its one piece of state, and they come back
 * through Settings() and LocalPlayer().
 */
#pragma once

#include "platform/room/RoomClient.h"

namespace room {

// The client in use until another is installed: connected to nothing and in no room. Every
// operation refuses (returns false); leaving a room does nothing; levels still load locally.
class OfflineClient : public RoomClient {
public:
    void Service() override {}
    bool Connect(const ConnectSettings& settings) override;
    void Disconnect() override {}
    ClientState State() const override { return ClientState::Disconnected; }
    const ConnectSettings& Settings() const override { return settings_; }
    bool JoinLobby() override { return false; }
    bool JoinRandomRoom(const Value::Map& = {}, int = 0) override { return false; }
    bool CreateRoom(const std::string&, const RoomOptions& = {}) override { return false; }
    bool JoinRoom(const std::string&) override { return false; }
    bool JoinOrCreateRoom(const std::string&, const RoomOptions& = {}) override { return false; }
    bool RejoinRoom(const std::string&) override { return false; }
    bool LeaveRoom(bool = true) override { return false; }
    const RoomInfo* CurrentRoom() const override { return nullptr; }
    // Actor 0 means no place in a room. User id and nickname are those of the last Connect, or
    // what ConnectSettings starts with before one.
    Player LocalPlayer() const override { return Player{0, settings_.userId, settings_.nickName, false}; }
    bool SetRoomOpen(bool) override { return false; }
    bool SetRoomVisible(bool) override { return false; }
    bool SetCustomProperties(const Value::Map&) override { return false; }
    bool RaiseEvent(std::uint8_t, const Value::Array&, ReceiverGroup = ReceiverGroup::Others) override {
        return false;
    }
    bool Rpc(int, const std::string&, RpcTarget, const Value::Array&) override { return false; }
    // 0 stands for the room itself, so no view looks as if an actor owned it.
    int ViewOwner(int) const override { return 0; }
    bool TransferOwnership(int, int) override { return false; }
    // Without a server there is no clock to follow; ProtocolClient also reports 0 while it is not
    // connected.
    double ServerTime() const override { return 0.0; }
    std::int64_t ServerTimeMs() const override { return 0; }

protected:
    void SendLevelLoad(const std::string&) override {}

private:
    ConnectSettings settings_;
};

}  // namespace room
