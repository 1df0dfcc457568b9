#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handover/ChessRoom.h"
#include "platform/engine/Component.h"
#include "platform/room/RoomTypes.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine
namespace online {
class RoomListenerComponent;
}

namespace MultiPlayerChess {

// The chess waiting room, on the chess home screen ("HomeScreen") once a chess room is joined. A random table
// waits seven seconds, closes the room, shows a random opponent and starts a game against the computer
// through the home screen; a private room shows its code, both devices exchange avatar and name, and the
// creator's Play starts the online match on both. What the games read it leaves in the statics of
// handover::ChessRoomHandOver (`Instance`, `playerSprite`, `player1`, `player2`, `selectAiSprite`,
// `ainame`). Reached from the menu's chess button (no chess room selected, or not in a room), it shows none
// of its panels and does nothing.
class MultiplayerRoomWatingChess : public engine::Component, public handover::ChessRoomHandOver {
public:
    static constexpr double kRandomTableSeconds = 7.0;

    // Scene data.
    std::vector<engine::Object*> selectedMode;    // the random table's slots: 0 the player, 1 the opponent
    std::array<engine::Object*, 2> selectMode{};  // 0 the random-table panel, 1 the private-room panel
    std::vector<std::string> allavtar;
    std::string loading = "busy";
    std::string t1 = "logo_chess";
    engine::Text* shareNotice = nullptr;
    engine::Text* p1Name = nullptr;  // the names shown under "p1" and "p2"
    engine::Text* p2Name = nullptr;
    online::RoomListenerComponent* listener = nullptr;
    engine::Object* waitingPanel = nullptr;   // holds both panels and the way out; shown while a room waits
    engine::Text* stakeText = nullptr;        // "Stake 5K": the room's stake, on both devices
    engine::Object* noCoinsDialog = nullptr;  // a joiner who cannot cover the room's stake is shown this

    float timer = 0;
    bool isMaxPlayer = false;
    int payout = 0;

    MultiplayerRoomWatingChess();

    void CheckPlayer();
    void StartGame();
    void LeaveGame();
    void SetImg(int index, const std::string& sprite, const std::string& name);
    void ShareClick();
    // Whether this device came here through a chess room (and the waiting room runs).
    bool Serves() const { return serving_; }
    // The stake a private room's creator fixed in its "chess" property (one of the stake table's values).
    static std::optional<int32_t> RoomStake(const room::RoomInfo& room);
    // "Stake 5K", "Stake 100".
    static std::string StakeLabel(int64_t stake);

    const char* TypeName() const override { return "MultiplayerRoomWatingChess"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void OnRoomEvent(const room::EventData& event);
    // The joiner plays for the room's stake: shown, and checked against its coins.
    void TakeRoomStake();
    void SendPlayer();
    std::string RandomAvatar() const;
    void Found(engine::Object* o);
    engine::Routine SeatingRoutine();
    engine::Routine SceneRoutine();

    bool serving_ = false;
    bool answered_ = false;
};

}  // namespace MultiPlayerChess
