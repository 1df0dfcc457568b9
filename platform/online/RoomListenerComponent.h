#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomClient.h"

namespace online {

// Hears the room client's notices for as long as it is enabled and its object active: it subscribes when it
// becomes so and unsubscribes when it stops being so or is destroyed, so neither a destroyed object nor a
// scene unload leaves a listener behind. StopListening() ends the hearing early (a waiting room that has
// what it needs); Listen() takes it up again.
//
// Notices go to the virtual methods below; their defaults call the matching handler when one is set. Use it
// either way: attach one beside a game component and set handlers, or derive and override. Its enable and
// disable steps are its own (final): a component that needs those steps uses one beside it.
//
// Listeners added or removed while a notice is delivered follow the client's rule: an added one hears the
// next notice, a removed one hears nothing more. A handler may destroy this component or load a scene.
// The client must outlive the component (as for a NetworkView).
class RoomListenerComponent : public engine::Component {
public:
    // client: the client to hear; nullptr means room::Client() as it is when the component subscribes.
    explicit RoomListenerComponent(room::RoomClient* client = nullptr);
    ~RoomListenerComponent() override;

    void StopListening();
    void Listen();
    // Subscribed right now.
    bool IsListening() const { return subscribed_ != nullptr; }

    std::function<void()> onConnected;
    std::function<void()> onJoinedLobby;
    std::function<void()> onJoinedRoom;
    std::function<void()> onLeftRoom;
    std::function<void(room::ErrorCode, const std::string&)> onCreateRoomFailed;
    std::function<void(room::ErrorCode, const std::string&)> onJoinRoomFailed;
    std::function<void(room::ErrorCode, const std::string&)> onJoinRandomFailed;
    std::function<void(const room::Player&)> onPlayerEnteredRoom;
    std::function<void(const room::Player&)> onPlayerLeftRoom;
    std::function<void(const room::Player&)> onMasterClientSwitched;
    std::function<void(const room::Value::Map&)> onRoomPropertiesUpdated;
    std::function<void(const room::EventData&)> onEvent;
    std::function<void(room::Replay)> onRoomResumed;
    std::function<void(room::DisconnectCause)> onDisconnected;

    const char* TypeName() const override { return "RoomListenerComponent"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnEnable() final;
    void OnDisable() final;

    virtual void OnConnected();
    virtual void OnJoinedLobby();
    virtual void OnJoinedRoom();
    virtual void OnLeftRoom();
    virtual void OnCreateRoomFailed(room::ErrorCode code, const std::string& message);
    virtual void OnJoinRoomFailed(room::ErrorCode code, const std::string& message);
    virtual void OnJoinRandomFailed(room::ErrorCode code, const std::string& message);
    virtual void OnPlayerEnteredRoom(const room::Player& player);
    virtual void OnPlayerLeftRoom(const room::Player& player);
    virtual void OnMasterClientSwitched(const room::Player& newMaster);
    virtual void OnRoomPropertiesUpdated(const room::Value::Map& changed);
    virtual void OnEvent(const room::EventData& event);
    virtual void OnRoomResumed(room::Replay replay);
    virtual void OnDisconnected(room::DisconnectCause cause);

private:
    class Relay;
    void Subscribe();
    void Unsubscribe();

    std::unique_ptr<Relay> relay_;
    room::RoomClient* client_;                // as given; nullptr: the process-wide one
    room::RoomClient* subscribed_ = nullptr;  // the client it is a listener of, if any
    bool wanted_ = true;                      // false after StopListening()
    bool active_ = false;                     // between its enable and disable steps
};

}  // namespace online
