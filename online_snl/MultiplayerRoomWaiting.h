#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/room/RoomListener.h"
#include "platform/shell/ShellState.h"

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Text;
}  // namespace engine
namespace room {
class RoomClient;
}

// The Snakes and Ladders waiting room ("Snl_GameWaiting"), entered once a room is joined. A random table
// waits seven seconds, takes the stake, seats computer players with random avatars and starts the game
// against them; a private room shows its code, the creator draws the board and the pattern, both devices
// exchange their avatars, and the creator's Play starts the online game on both. What the next scene needs
// stays in the statics (until a waiting room has run: no record, board 0, empty lists).
class MultiplayerRoomWaiting : public engine::Component, public room::RoomListener {
public:
    // The last waiting room; once its scene is gone, a detached copy of what the games read.
    static inline MultiplayerRoomWaiting* Instance = nullptr;
    static inline bool isAi = false;
    // Avatars of a game against computer players, the local player's first.
    static inline std::vector<std::string> selectAiSprite;
    // Avatars of a private game, the room creator's first.
    static inline std::vector<std::string> playerSprite;
    static inline int32_t currentBoardSelected = 0;
    static inline int32_t currentPatternSelected = 0;
    // The match the stake of the last computer-player game belongs to (for the payout).
    static inline std::string matchId;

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
    // Sets the game of one device against computer players (the offline selection's name and flag).
    std::function<void(const std::string& gameName)> selectComputerGame;

    float timer = 0;
    bool isMaxPlayer = false;
    int32_t payout = 0;
    ShellState::GameMode GameType = ShellState::GameMode::Classic;
    std::array<int32_t, 8> board_all{0, 1, 2, 3, 1, 2, 3, 0};
    std::vector<int32_t> MultiplayerSnlPatter;
    std::string str_snlPattern;

    MultiplayerRoomWaiting();
    ~MultiplayerRoomWaiting() override;

    void CheckPlayer();
    void StartGame();
    void LeaveGame();
    void SetImg(int index, const std::string& sprite);
    void ShareClick();

    void OnEvent(const room::EventData& event) override;

    // Empties the statics (a new run, tests).
    static void ResetHandOver();

    const char* TypeName() const override { return "MultiplayerRoomWaiting"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Listen(bool on);
    void SendAvatar();
    void SendBoard();
    void FillPattern();
    std::string RandomAvatar() const;
    void Found(engine::Object* slot);
    void ShowNames();
    engine::Image* SlotImage(size_t slot) const;
    engine::Routine SeatingRoutine();
    engine::Routine SceneRoutine();

    room::RoomClient* client_ = nullptr;
    bool listening_ = false;
    bool answered_ = false;  // our avatar went out again after the first one we received

    static inline std::unique_ptr<MultiplayerRoomWaiting> kept_;
};
