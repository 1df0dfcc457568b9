/*
 * Passes a room client's notices to a component's virtual methods, which by default call the
 * handler set for each notice. The client knows only the private Relay, which forwards every
 * notice to its owner. Two flags decide when the relay is registered: active_ follows the enable
 * and disable steps, wanted_ follows Listen and StopListening, and both must be true to subscribe.
 * Either one turning false unsubscribes.
 */
#include "platform/online/RoomListenerComponent.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace online {

namespace {

// Calls a copy: the handler may destroy the component that holds it, and the handler with it.
template <typename Signature, typename... Args>
void Call(const std::function<Signature>& handler, Args&&... args) {
    // Calling an empty std::function would throw, so a notice without a handler is simply dropped.
    if (!handler)
        return;
    std::function<Signature> copy = handler;
    copy(std::forward<Args>(args)...);
}

}  // namespace

// The listener the client knows. Kept apart from the component so that nothing but the component's own
// lifecycle can register it.
class RoomListenerComponent::Relay : public room::RoomListener {
public:
    explicit Relay(RoomListenerComponent& owner) : owner_(owner) {}

    // These calls are virtual, so an override in a derived component takes the notice in place of
    // the default that calls the handler. After the call the relay touches nothing, since the
    // owner, and the relay with it, may be gone.
    void OnConnected() override { owner_.OnConnected(); }
    void OnJoinedLobby() override { owner_.OnJoinedLobby(); }
    void OnJoinedRoom() override { owner_.OnJoinedRoom(); }
    void OnLeftRoom() override { owner_.OnLeftRoom(); }
    void OnCreateRoomFailed(room::ErrorCode code, const std::string& message) override {
        owner_.OnCreateRoomFailed(code, message);
    }
    void OnJoinRoomFailed(room::ErrorCode code, const std::string& message) override {
        owner_.OnJoinRoomFailed(code, message);
    }
    void OnJoinRandomFailed(room::ErrorCode code, const std::string& message) override {
        owner_.OnJoinRandomFailed(code, message);
    }
    void OnPlayerEnteredRoom(const room::Player& player) override { owner_.OnPlayerEnteredRoom(player); }
    void OnPlayerLeftRoom(const room::Player& player) override { owner_.OnPlayerLeftRoom(player); }
    void OnMasterClientSwitched(const room::Player& newMaster) override {
        owner_.OnMasterClientSwitched(newMaster);
    }
    void OnRoomPropertiesUpdated(const room::Value::Map& changed) override {
        owner_.OnRoomPropertiesUpdated(changed);
    }
    void OnEvent(const room::EventData& event) override { owner_.OnEvent(event); }
    void OnRoomResumed(room::Replay replay) override { owner_.OnRoomResumed(replay); }
    void OnDisconnected(room::DisconnectCause cause) override { owner_.OnDisconnected(cause); }

private:
    RoomListenerComponent& owner_;
};

// The relay only stores the reference here. Nothing is registered until OnEnable, so a component
// that is never enabled hears nothing.
RoomListenerComponent::RoomListenerComponent(room::RoomClient* client)
    : relay_(std::make_unique<Relay>(*this)), client_(client) {}

// The destructor body runs before relay_ is freed, so the client is told to forget the relay while
// it still exists.
RoomListenerComponent::~RoomListenerComponent() {
    // The engine disables a component before destroying it; this covers one that is deleted some other way.
    Unsubscribe();
}

void RoomListenerComponent::StopListening() {
    wanted_ = false;
    Unsubscribe();
}

// On an inactive component this only records the wish, and OnEnable subscribes later. Repeated
// calls are harmless because Subscribe returns early when already registered.
void RoomListenerComponent::Listen() {
    wanted_ = true;
    if (active_)
        Subscribe();
}

// Reports the actual subscription, so a disabled component shows false even while wanted_ is true.
void RoomListenerComponent::DumpFields(nlohmann::json& out) const {
    out["listening"] = IsListening();
}

void RoomListenerComponent::OnEnable() {
    active_ = true;
    if (wanted_)
        Subscribe();
}

void RoomListenerComponent::OnDisable() {
    active_ = false;
    Unsubscribe();
}

void RoomListenerComponent::Subscribe() {
    if (subscribed_)
        return;
    // The client is remembered rather than looked up again, because room::Client() may name
    // another one by the time of unsubscribing, and the relay has to be removed from the one it
    // was added to.
    subscribed_ = client_ ? client_ : &room::Client();
    subscribed_->AddListener(relay_.get());
}

void RoomListenerComponent::Unsubscribe() {
    if (!subscribed_)
        return;
    subscribed_->RemoveListener(relay_.get());
    subscribed_ = nullptr;
}

// The defaults from here on do nothing after Call returns, because the handler may have destroyed
// this component. Code added after such a call must not use its members.
void RoomListenerComponent::OnConnected() {
    Call(onConnected);
}
void RoomListenerComponent::OnJoinedLobby() {
    Call(onJoinedLobby);
}
void RoomListenerComponent::OnJoinedRoom() {
    Call(onJoinedRoom);
}
void RoomListenerComponent::OnLeftRoom() {
    Call(onLeftRoom);
}
void RoomListenerComponent::OnCreateRoomFailed(room::ErrorCode code, const std::string& message) {
    Call(onCreateRoomFailed, code, message);
}
void RoomListenerComponent::OnJoinRoomFailed(room::ErrorCode code, const std::string& message) {
    Call(onJoinRoomFailed, code, message);
}
void RoomListenerComponent::OnJoinRandomFailed(room::ErrorCode code, const std::string& message) {
    Call(onJoinRandomFailed, code, message);
}
void RoomListenerComponent::OnPlayerEnteredRoom(const room::Player& player) {
    Call(onPlayerEnteredRoom, player);
}
void RoomListenerComponent::OnPlayerLeftRoom(const room::Player& player) {
    Call(onPlayerLeftRoom, player);
}
void RoomListenerComponent::OnMasterClientSwitched(const room::Player& newMaster) {
    Call(onMasterClientSwitched, newMaster);
}
void RoomListenerComponent::OnRoomPropertiesUpdated(const room::Value::Map& changed) {
    Call(onRoomPropertiesUpdated, changed);
}
void RoomListenerComponent::OnEvent(const room::EventData& event) {
    Call(onEvent, event);
}
void RoomListenerComponent::OnRoomResumed(room::Replay replay) {
    Call(onRoomResumed, replay);
}
void RoomListenerComponent::OnDisconnected(room::DisconnectCause cause) {
    Call(onDisconnected, cause);
}

}  // namespace online
