#pragma once

#include "online_snl/RoomRouting.h"
#include "platform/room/RoomListener.h"

namespace engine {
class Engine;
}
namespace room {
class RoomClient;
}

namespace client {

// The shell's room callbacks: every room notice that the online games care about goes where the routing
// table sends it, with the selected game as it stands at that moment. Lives as long as the client.
class ShellRoomCallbacks : public room::RoomListener {
public:
    explicit ShellRoomCallbacks(engine::Engine& engine) : engine_(engine) {}
    ~ShellRoomCallbacks() override;
    ShellRoomCallbacks(const ShellRoomCallbacks&) = delete;
    ShellRoomCallbacks& operator=(const ShellRoomCallbacks&) = delete;

    // Listens to `client` (and stops listening to the one before).
    void Attach(room::RoomClient& client);
    void Detach();

    // Carries out a routed call on what the active scene holds; nothing when its target is not there.
    void Perform(RoutedCall call);

    void OnJoinedRoom() override;
    void OnJoinRandomFailed(room::ErrorCode code, const std::string& message) override;
    void OnJoinRoomFailed(room::ErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(room::ErrorCode code, const std::string& message) override;
    void OnPlayerEnteredRoom(const room::Player& player) override;
    void OnPlayerLeftRoom(const room::Player& player) override;

private:
    void Route(RoomNotice notice);

    engine::Engine& engine_;
    room::RoomClient* client_ = nullptr;
};

}  // namespace client
