/*
 * Turns menu choices into requests to the shared room client and moves on to the next scene once a
 * room is joined. Creating the component empties the selected code and starts the connection, so a
 * code has to be chosen after that and before a random join or a code-driven create. Room requests
 * also record in ShellState whether this device is the room's owner. The code is static and
 * outlives the menu, whereas the listener registration lasts only while the component is enabled.
 */
#include "online_snl/MultiPlayerGameSelection.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShareSheet.h"
#include "platform/shell/ShellState.h"

MultiPlayerGameSelection::MultiPlayerGameSelection() {
    RegisterMethod("GotoHome", [this] { GotoHome(); });
    RegisterMethod("ShareClick", [this] { ShareClick(); });
}

// The underscore keeps private rooms apart from public ones: 4821 gives "4821snl" for a public
// room and "4821_snl" for a private one, so a code typed by a friend cannot reach a public room.
// The suffixes must match those appended in JoinRoom and JoinChessRoom.
std::string MultiPlayerGameSelection::RoomName(RoomKind kind, int number) {
    const std::string n = std::to_string(number);
    switch (kind) {
        case RoomKind::SnlTwo:
        case RoomKind::SnlFour:
            return n + "snl";
        case RoomKind::Chess:
            return n + "chess";
        case RoomKind::SnlPrivate:
            return n + "_snl";
        case RoomKind::ChessPrivate:
            return n + "_chess";
    }
    // Reached only by a value outside the enumerators; the name is then the bare number.
    return n;
}

int MultiPlayerGameSelection::MaxPlayers(RoomKind kind) {
    return kind == RoomKind::SnlFour ? 4 : 2;
}

void MultiPlayerGameSelection::OnCreate() {
    gameSelectedName.clear();
    Instance = this;
    room::RoomClient& client = room::Client();
    // A client that is already connected or connecting is left alone when the menu is built again.
    if (client.State() == room::ClientState::Disconnected) {
        client.Connect(ShellState::Instance().RoomConnectSettings(kGameVersion));
    }
}

void MultiPlayerGameSelection::OnEnable() {
    client_ = &room::Client();
    client_->AddListener(this);
}

void MultiPlayerGameSelection::OnDisable() {
    if (client_) {
        client_->RemoveListener(this);
    }
    client_ = nullptr;
}

void MultiPlayerGameSelection::OnDestroy() {
    // Another instance may have registered itself by now, and its pointer must survive this one's
    // end.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void MultiPlayerGameSelection::OnConnected() {
    engine::Log::Info("Connected");
}

void MultiPlayerGameSelection::JoinRandom(const char* key, int maxPlayers) {
    // Clears the flag that an earlier Create may have left set.
    ShellState::Instance().roomOwner = false;
    room::Client().JoinRandomRoom({{key, room::Value(gameSelectedName)}}, maxPlayers);
}

void MultiPlayerGameSelection::JoinRandomRoom2Player() {
    JoinRandom("snl", 2);
}

void MultiPlayerGameSelection::JoinRandomRoom4Player() {
    JoinRandom("snl", 4);
}

void MultiPlayerGameSelection::JoinChessRandomRoom2Player() {
    JoinRandom("chess", 2);
}

void MultiPlayerGameSelection::Create(RoomKind kind) {
    // The device that creates the room owns it (the game start signal is its to send).
    ShellState::Instance().roomOwner = true;
    room::RoomOptions options;
    options.maxPlayers = MaxPlayers(kind);
    options.isOpen = true;
    options.isVisible = true;
    room::Client().CreateRoom(RoomName(kind, engine::Random::Range(1, 99999)), options);
}

void MultiPlayerGameSelection::Create2PlayerRoom() {
    Create(RoomKind::SnlTwo);
}

void MultiPlayerGameSelection::Create4PlayerRoom() {
    Create(RoomKind::SnlFour);
}

void MultiPlayerGameSelection::Create2ChessPlayerRoom() {
    Create(RoomKind::Chess);
}

void MultiPlayerGameSelection::CreateRoom() {
    Create(RoomKind::SnlPrivate);
}

void MultiPlayerGameSelection::CreateChessRoom() {
    Create(RoomKind::ChessPrivate);
}

// A null field counts as empty text, so the request is for "_snl".
void MultiPlayerGameSelection::JoinRoom(const engine::InputField* field) {
    ShellState::Instance().roomOwner = false;
    room::Client().JoinRoom((field ? field->text : std::string()) + "_snl");
}

void MultiPlayerGameSelection::JoinChessRoom(const engine::InputField* field) {
    ShellState::Instance().roomOwner = false;
    room::Client().JoinRoom((field ? field->text : std::string()) + "_chess");
}

// Code "1" creates a room for two and "2" a room for four; with other codes nothing is created.
void MultiPlayerGameSelection::CheckCreatePlayerRoom() {
    if (gameSelectedName == "1") {
        Create2PlayerRoom();
    } else if (gameSelectedName == "2") {
        Create4PlayerRoom();
    }
}

void MultiPlayerGameSelection::CheckChessCreateRoom() {
    if (gameSelectedName == "3") {
        Create2ChessPlayerRoom();
    }
}

void MultiPlayerGameSelection::JoinedRoom() {
    // With no game selected the scene stays as it is.
    if (!gameSelectedName.empty()) {
        room::Client().LoadLevel("Snl_GameWaiting");
    }
}

void MultiPlayerGameSelection::JoinedChessRoom() {
    if (!gameSelectedName.empty()) {
        room::Client().LoadLevel("HomeScreen");
    }
}

void MultiPlayerGameSelection::GotoHome() {
    engine().LoadScene("MenuScene");
}

void MultiPlayerGameSelection::ShareClick() {
    engine::Log::Info("ShareClick");
    StartRoutine(shell::ShareInvitation(t1, shareNotice));
}

void MultiPlayerGameSelection::DumpFields(nlohmann::json& out) const {
    out["gameSelectedName"] = gameSelectedName;
}
