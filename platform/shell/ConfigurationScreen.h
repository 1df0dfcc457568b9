#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomListener.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/StakeTable.h"

namespace engine {
class Button;
class InputField;
class Object;
class Text;
}  // namespace engine
namespace room {
class RoomClient;
}

namespace shell {

// The menu's game configuration: the game (Snakes and Ladders or chess), the table (two players, four
// players, a private room; chess has no table of four), the Snakes and Ladders mode with a line on what it
// does, the stake stepper, Play, and for private rooms a field for a friend's code with Join. The choices go
// into the shell state (`type`, `mode`, `payoutCoins`); what Play and Join start is bound by the scene (the
// online games' launch), as is the chess stake stepping. A balance below the stake opens the "not enough
// coins" dialog instead. A join by code that the room service refuses ends in a message here.
class ConfigurationScreen : public engine::Component, public room::RoomListener {
public:
    enum class Game { SnakesAndLadders, Chess };

    ConfigurationScreen();

    // Scene wiring.
    engine::Button* snlGame = nullptr;
    engine::Button* chessGame = nullptr;
    engine::Button* twoPlayers = nullptr;
    engine::Button* fourPlayers = nullptr;
    engine::Button* privateRoom = nullptr;
    engine::Object* modeRow = nullptr;  // the mode toggles and their line; Snakes and Ladders only
    engine::Button* classic = nullptr;
    engine::Button* master = nullptr;
    engine::Button* quick = nullptr;
    engine::Text* modeInfo = nullptr;
    engine::Text* stakeLabel = nullptr;
    engine::Button* minus = nullptr;
    engine::Button* plus = nullptr;
    engine::Object* codeRow = nullptr;  // the code field and Join; private rooms only
    engine::InputField* codeField = nullptr;
    engine::Text* message = nullptr;
    engine::Object* noCoinsDialog = nullptr;
    std::string selectedLook = "button_green", plainLook = "button";

    // What this system does with the choices (bound by the scene).
    std::function<void()> startSnl, startChess;
    // The chess stake stepper: +1, -1, or 0 to show and apply the current stake.
    std::function<void(int step)> stepChessStake;
    std::function<void(const std::string&code)> joinSnl, joinChess;

    Game game = Game::SnakesAndLadders;
    StakeStepper stake;  // the shell's own stepping, for Snakes and Ladders

    void SelectGame(Game g);
    void SelectTable(ShellState::TableType type);
    void SelectMode(ShellState::GameMode mode);
    void IncreaseBid();
    void DecreaseBid();
    // Shows the stake at the current index and writes it into `payoutCoins`.
    void UpdateBid();
    void Play();
    void Join();
    void CloseDialog();
    void ShowMessage(const std::string& text);

    static const char* ModeDescription(ShellState::GameMode mode);
    // What the player reads when a join by `code` fails.
    static std::string JoinFailureText(room::ErrorCode code, const std::string& typed);

    const char* TypeName() const override { return "ConfigurationScreen"; }
    void DumpFields(nlohmann::json& out) const override;

    void OnJoinRoomFailed(room::ErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override { joinCode_.reset(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    bool EnoughCoins() const;

    room::RoomClient* client_ = nullptr;
    std::optional<std::string> joinCode_;  // the code of a join in flight
};

}  // namespace shell
