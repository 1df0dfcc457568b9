/*
 * Runs a two-player waiting screen: it connects to the room service, offers a lobby, and shows the
 * room once joined. The component registers itself as a listener when created, so later progress
 * arrives through OnConnected, OnJoinedRoom and the player callbacks. Leaving drops the connection
 * and starts the same cycle again.
 */
#include "online_snl/MultiplayerWatingRoom.h"

#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

namespace {
void Show(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}
}  // namespace

MultiplayerWatingRoom::MultiplayerWatingRoom() {
    RegisterMethod("CreateRoom", [this] { CreateRoom(); });
    RegisterMethod("StartGame", [this] { StartGame(); });
    RegisterMethod("LeaveGame", [this] { LeaveGame(); });
}

MultiplayerWatingRoom::~MultiplayerWatingRoom() {
    // The pointer is null here once OnDestroy has run, so the listener is removed only if that
    // step was skipped; otherwise the client would keep a dead pointer.
    if (client_) {
        client_->RemoveListener(this);
    }
}

std::string MultiplayerWatingRoom::StartScene() const {
    // The scene of build index 1: the online Snakes and Ladders game.
    return "Snl_GamePlay";
}

void MultiplayerWatingRoom::Panels(bool connecting, bool lobby, bool inRoom) {
    Show(game, connecting);
    Show(gm2, lobby);
    Show(gm3, inRoom);
}

void MultiplayerWatingRoom::Connect() {
    room::Client().Connect(ShellState::Instance().RoomConnectSettings(kGameVersion));
}

void MultiplayerWatingRoom::OnCreate() {
    client_ = &room::Client();
    client_->AddListener(this);
    Panels(true, false, false);
    Connect();
}

void MultiplayerWatingRoom::OnDestroy() {
    if (client_) {
        client_->RemoveListener(this);
    }
    client_ = nullptr;
}

void MultiplayerWatingRoom::OnUpdate() {
    // Polling notices a connection even when no OnConnected callback arrives, and k limits this to
    // one frame per connection.
    if (room::Client().IsConnected() && k == 0) {
        k = 1;
        Show(game, false);
        Show(gm2, true);
        engine::Log::Info("Connected");
    }
}

void MultiplayerWatingRoom::OnConnected() {
    Show(game, false);
    Show(gm2, true);
    engine::Log::Info("Connected");
}

void MultiplayerWatingRoom::CreateRoom() {
    room::RoomOptions options;
    // Two seats match the exact count SlotRule waits for; the 5000 ms lifetime is five seconds.
    options.maxPlayers = 2;
    options.emptyRoomTtlMs = 5000;
    room::Client().CreateRoom(kRoomName, options);
}

void MultiplayerWatingRoom::JoinRoom(const engine::InputField* field) {
    room::Client().JoinRoom(field ? field->text : std::string());
}

void MultiplayerWatingRoom::OnJoinedRoom() {
    Panels(false, false, true);
    // Must be on before StartGame calls LoadLevel, so that the scene change is made in step with
    // the room.
    room::Client().SetAutomaticallySyncScene(true);
    SlotRule();
}

void MultiplayerWatingRoom::SlotRule() {
    const room::RoomInfo* r = room::Client().CurrentRoom();
    // With one player, or no current room, p2 and joinButton stay hidden; a second arrival shows
    // both and a departure hides them again.
    const bool two = r && r->PlayerCount() == 2;
    Show(p1, true);
    Show(p2, two);
    Show(joinButton, two);
}

void MultiplayerWatingRoom::StartGame() {
    room::Client().LoadLevel(StartScene());
}

void MultiplayerWatingRoom::LeaveGame() {
    room::RoomClient& rooms = room::Client();
    // The room is left before the connection is dropped, and only then does Connect begin a new
    // one.
    rooms.LeaveRoom(true);
    rooms.Disconnect();
    Panels(true, false, false);
    Connect();
    // Rearms OnUpdate, which would otherwise ignore the new connection.
    k = 0;
    rooms.SetAutomaticallySyncScene(false);
}
