#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "handover/SnlRoom.h"
#include "platform/engine/Component.h"
#include "platform/room/RoomTypes.h"
#include "platform/shell/ShellState.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine
namespace online {
class RoomListenerComponent;
}

// The Snakes and Ladders waiting room ("Snl_GameWaiting"), entered once a room is joined. A random table
// waits seven seconds, takes the stake, seats computer players with random avatars and starts the game
// against them; a private room shows its code, the creator draws the board and the pattern, both devices
// exchange their avatars, and the creator's Play starts the online game on both. What the next scenes need it
// leaves in the statics of handover::SnlRoomHandOver (`Instance`, `isAi`, `selectAiSprite`, `playerSprite`,
// `currentBoardSelected`, `currentPatternSelected`), which they read without this library.
class MultiplayerRoomWaiting : public engine::Component, public handover::SnlRoomHandOver {
public:
    static constexpr double kRandomTableSeconds = 7.0;

    // Scene data.
    std::vector<engine::Object*> selectedMode;    // avatar slots: 0 the local player, 1 to 3 the opponents
    std::array<engine::Object*, 2> selectMode{};  // 0 the random-table panel, 1 the private-room panel
    std::vector<std::string> allavtar;            // avatars opponents can get; the name travels
    std::string loading = "busy";                 // a slot still searching
    std::string t1 = "logo_snl";                  // the shared picture
    engine::Text* shareNotice = nullptr;
    // The names of the private room's creator and of the other player, as the room service knows them.
    engine::Text* p1Name = nullptr;
    engine::Text* p2Name = nullptr;
    // Optional: the room's stake as its creator fixed it ("Stake 5K"), on both devices of a private room.
    engine::Text* stakeText = nullptr;
    online::RoomListenerComponent* listener = nullptr;  // hears the room's events while the room waits

    float timer = 0;
    bool isMaxPlayer = false;
    int32_t payout = 0;
    handover::GameMode GameType = handover::GameMode::Classic;
    std::array<int32_t, 8> board_all{0, 1, 2, 3, 1, 2, 3, 0};
    std::vector<int32_t> MultiplayerSnlPatter;
    std::string str_snlPattern;

    MultiplayerRoomWaiting();

    void CheckPlayer();
    void StartGame();
    void LeaveGame();
    void SetImg(int index, const std::string& sprite);
    void ShareClick();

    const char* TypeName() const override { return "MultiplayerRoomWaiting"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void OnRoomEvent(const room::EventData& event);
    // Writes what the game scenes read into the hand-over record.
    void Publish();
    // The joiner's side of the room's stake: the creator's "snl" property read, shown and checked against
    // the coins; the game and the victory scene then use it.
    void ReadRoomStake();
    void ShowStake(int64_t stake, bool enoughCoins);
    void SendAvatar();
    void SendBoard();
    void FillPattern();
    std::string RandomAvatar() const;
    void Found(engine::Object* slot);
    void ShowNames();
    engine::Image* SlotImage(size_t slot) const;
    engine::Routine SeatingRoutine();
    engine::Routine SceneRoutine();

    std::string match_;      // the stake's match on the computer-player road
    bool answered_ = false;  // our avatar went out again after the first one we received
};

// The room records the shell's game mode as its GameType: both enumerations count the same way.
static_assert(static_cast<int>(handover::GameMode::Classic) ==
              static_cast<int>(ShellState::GameMode::Classic));
static_assert(static_cast<int>(handover::GameMode::Master) == static_cast<int>(ShellState::GameMode::Master));
static_assert(static_cast<int>(handover::GameMode::Quick) == static_cast<int>(ShellState::GameMode::Quick));
