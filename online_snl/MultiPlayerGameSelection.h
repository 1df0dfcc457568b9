#pragma once

#include <string>

#include "handover/OnlineSelection.h"
#include "platform/engine/Component.h"
#include "platform/room/RoomListener.h"

namespace engine {
class InputField;
class Object;
class Text;
}  // namespace engine
namespace room {
class RoomClient;
}

// Asks the room service for rooms, for online Snakes and Ladders and online chess alike: keeps the selected
// game that the later online screens read, joins random rooms by the expected property, creates random and
// private rooms with generated names, joins a private room by a friend's code, loads the waiting scene once a
// room is joined, and shares the invitation. Lives in the menu.
class MultiPlayerGameSelection : public engine::Component, public room::RoomListener {
public:
    // "", "1", "2", "3", "SnlPrivateRoom", "ChessPrivateRoom" (or the shell's "Ludo"); kept in the hand-over
    // record, so the chess screens read it too.
    static inline std::string& gameSelectedName = handover::OnlineSelectionHandOver::gameSelectedName;
    static inline MultiPlayerGameSelection* Instance = nullptr;

    // The room names, for a drawn integer.
    enum class RoomKind { SnlTwo, SnlFour, Chess, SnlPrivate, ChessPrivate };
    static std::string RoomName(RoomKind kind, int number);
    static int MaxPlayers(RoomKind kind);
    static constexpr const char* kGameVersion = "1.0";

    std::string t1 = "logo_snl";             // the shared picture (scene data)
    engine::Object* failedDialog = nullptr;  // scene data; nothing here uses it
    engine::Text* shareNotice = nullptr;     // where the share's outcome is shown

    MultiPlayerGameSelection();

    void SelectGame(const std::string& code) { gameSelectedName = code; }
    void JoinRandomRoom2Player();
    void JoinRandomRoom4Player();
    void JoinChessRandomRoom2Player();
    void Create2PlayerRoom();
    void Create4PlayerRoom();
    void Create2ChessPlayerRoom();
    void CreateRoom();
    void CreateChessRoom();
    // The field's text as typed, followed by "_snl" or "_chess".
    void JoinRoom(const engine::InputField* field);
    void JoinChessRoom(const engine::InputField* field);
    void CheckCreatePlayerRoom();
    void CheckChessCreateRoom();
    void JoinedRoom();
    void JoinedChessRoom();
    void GotoHome();
    void ShareClick();

    void OnConnected() override;

    const char* TypeName() const override { return "MultiPlayerGameSelection"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Create(RoomKind kind);
    void JoinRandom(const char* key, int maxPlayers);

    room::RoomClient* client_ = nullptr;
};
