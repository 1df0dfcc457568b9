/*
 * Drives the set-up screen, where the player picks a game, table, mode and stake, then starts a
 * match or joins a friend's room by code. Table, mode and payoutCoins live in the shared
 * ShellState, while the game and the stake stepper belong to the screen. A selection writes its
 * value and calls Refresh(), which sets the buttons and rows from that state. Starting and joining
 * go out through callbacks; a failed join comes back as a room notice, listened for between
 * OnEnable() and OnDisable().
 */
#include "platform/shell/ConfigurationScreen.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"

namespace shell {

namespace {

// Accepts a null object, and calls SetActive() only on a real change, so Refresh() can run
// repeatedly without activating what is already active.
void Show(engine::Object* o, bool on) {
    if (o && o->activeSelf() != on) {
        o->SetActive(on);
    }
}

// Selection is shown by swapping the sprite. A missing button, or one without an Image, is
// skipped.
void Mark(engine::Button* b, bool selected, const std::string& on, const std::string& off) {
    if (b) {
        if (auto* image = b->object().Get<engine::Image>()) {
            image->sprite = selected ? on : off;
        }
    }
}

}  // namespace

// The names are plain strings, so the compiler does not notice when one is renamed here but not
// where it is used.
ConfigurationScreen::ConfigurationScreen() {
    RegisterMethod("SelectSnl", [this] { SelectGame(Game::SnakesAndLadders); });
    RegisterMethod("SelectChess", [this] { SelectGame(Game::Chess); });
    RegisterMethod("IncreaseBid", [this] { IncreaseBid(); });
    RegisterMethod("DecreaseBid", [this] { DecreaseBid(); });
    RegisterMethod("Play", [this] { Play(); });
    RegisterMethod("Join", [this] { Join(); });
    RegisterMethod("CloseDialog", [this] { CloseDialog(); });
}

const char* ConfigurationScreen::ModeDescription(ShellState::GameMode mode) {
    switch (mode) {
        case ShellState::GameMode::Master:
            return "Master: only even rolls move, 2 and 4 go two blocks, 6 goes three; a 1 takes the last "
                   "step home.";
        case ShellState::GameMode::Quick:
            return "Quick: a lighter board, some snakes and ladders left out.";
        default:
            return "Classic: every roll moves; a six enters a token and rolls again.";
    }
}

// The default branch adds the code's name so that other failures can still be told apart:
// ServerBusy for AB12 gives "Cannot join room AB12 (ServerBusy)".
std::string ConfigurationScreen::JoinFailureText(room::ErrorCode code, const std::string& typed) {
    switch (code) {
        case room::ErrorCode::GameDoesNotExist:
            return "No room with the code " + typed;
        case room::ErrorCode::InvalidRequest:
            return "\"" + typed + "\" is not a room code";
        case room::ErrorCode::GameFull:
            return "Room " + typed + " is full";
        case room::ErrorCode::GameClosed:
            return "The game in room " + typed + " has started";
        default:
            return "Cannot join room " + typed + " (" + room::ToString(code) + ")";
    }
}

void ConfigurationScreen::OnEnable() {
    // The pointer is kept so that OnDisable() unregisters from the same client it registered with.
    client_ = &room::Client();
    client_->AddListener(this);
    ShellState::Instance().dialog = noCoinsDialog;
    Show(noCoinsDialog, false);
    ShowMessage("");
    // Each showing starts at the smallest stake, and the stake shown is the stake played.
    stake.index = 0;
    // Must follow the reset of the index: Refresh() carries the stake to the label and to
    // payoutCoins.
    Refresh();
}

void ConfigurationScreen::OnDisable() {
    if (client_) {
        client_->RemoveListener(this);
    }
    client_ = nullptr;
    // Cleared only while it is still this screen's dialog, so one that another screen has put
    // there since is left alone.
    if (ShellState::Instance().dialog == noCoinsDialog) {
        ShellState::Instance().dialog = nullptr;
    }
}

void ConfigurationScreen::SelectGame(Game g) {
    game = g;
    ShellState& state = ShellState::Instance();
    // Chess has no four-player table, so that choice drops to two players when the game changes; a
    // private table stays as it is.
    if (game == Game::Chess && state.type == ShellState::TableType::FourPlayer) {
        state.type = ShellState::TableType::TwoPlayer;
    }
    ShowMessage("");
    Refresh();
}

void ConfigurationScreen::SelectTable(ShellState::TableType type) {
    // Refresh() also disables the button for this case, but the check keeps the state valid for a
    // call that does not come from the button.
    if (game == Game::Chess && type == ShellState::TableType::FourPlayer) {
        return;
    }
    ShellState::Instance().type = type;
    ShowMessage("");
    Refresh();
}

void ConfigurationScreen::SelectMode(ShellState::GameMode mode) {
    ShellState::Instance().mode = mode;
    Refresh();
}

// The chess stake is stepped by a callback and the other game's by the stake member. At the top of
// the range Increase() returns false and nothing is redrawn.
void ConfigurationScreen::IncreaseBid() {
    if (game == Game::Chess) {
        if (stepChessStake) {
            stepChessStake(+1);
        }
    } else if (stake.Increase()) {
        UpdateBid();
    }
}

void ConfigurationScreen::DecreaseBid() {
    if (game == Game::Chess) {
        if (stepChessStake) {
            stepChessStake(-1);
        }
    } else if (stake.Decrease()) {
        UpdateBid();
    }
}

void ConfigurationScreen::UpdateBid() {
    if (stakeLabel) {
        stakeLabel->text = stake.label();
    }
    // EnoughCoins() compares the balance with this field, so it has to change together with the
    // label.
    ShellState::Instance().payoutCoins = stake.value();
    if (minus) {
        minus->interactable = stake.CanDecrease();
    }
    if (plus) {
        plus->interactable = stake.CanIncrease();
    }
}

void ConfigurationScreen::Refresh() {
    const ShellState& state = ShellState::Instance();
    const bool chess = game == Game::Chess;
    Mark(snlGame, !chess, selectedLook, plainLook);
    Mark(chessGame, chess, selectedLook, plainLook);
    Mark(twoPlayers, state.type == ShellState::TableType::TwoPlayer, selectedLook, plainLook);
    Mark(fourPlayers, state.type == ShellState::TableType::FourPlayer, selectedLook, plainLook);
    Mark(privateRoom, state.type == ShellState::TableType::Private, selectedLook, plainLook);
    if (fourPlayers) {
        fourPlayers->interactable = !chess;
    }
    Show(modeRow, !chess);
    Mark(classic, state.mode == ShellState::GameMode::Classic, selectedLook, plainLook);
    Mark(master, state.mode == ShellState::GameMode::Master, selectedLook, plainLook);
    Mark(quick, state.mode == ShellState::GameMode::Quick, selectedLook, plainLook);
    if (modeInfo) {
        modeInfo->text = ModeDescription(state.mode);
    }
    Show(codeRow, state.type == ShellState::TableType::Private);
    // With a step of 0 the callback is called without asking for a higher or lower stake. Calling
    // UpdateBid() here instead would put the other game's stake into the label and payoutCoins.
    // Chess without a callback does fall back to it.
    if (chess && stepChessStake) {
        stepChessStake(0);
    } else {
        UpdateBid();
    }
}

// Besides answering, this opens the no-coins dialog on a shortage. A balance equal to the stake is
// enough: 100 coins cover a stake of 100.
bool ConfigurationScreen::EnoughCoins() const {
    ShellState& state = ShellState::Instance();
    if (state.profile.GetCoins() >= state.payoutCoins) {
        return true;
    }
    Show(noCoinsDialog, true);
    return false;
}

void ConfigurationScreen::Play() {
    ShowMessage("");
    // The launch checks the coins itself and opens the dialog.
    const auto& start = game == Game::Chess ? startChess : startSnl;
    if (start) {
        start();
    }
}

void ConfigurationScreen::Join() {
    // A missing input field counts as an empty code and gets the same prompt.
    const std::string code = codeField ? codeField->text : "";
    if (code.empty()) {
        ShowMessage("Type your friend's room code first");
        return;
    }
    ShowMessage("");
    // Both players of a private room stake the same coins, so the friend's balance is checked too.
    if (!EnoughCoins()) {
        return;
    }
    const auto& join = game == Game::Chess ? joinChess : joinSnl;
    if (join) {
        // Stored before join() runs, so that a failure notice finds the code however soon it
        // arrives.
        joinCode_ = code;
        ShowMessage("Joining room " + code + "...");
        join(code);
    }
}

void ConfigurationScreen::OnJoinRoomFailed(room::ErrorCode code, const std::string& /*message*/) {
    // Without a stored code the failed join was not started from this screen, so the notice is
    // ignored. The reset below makes one attempt report at most one failure.
    if (!joinCode_) {
        return;
    }
    ShowMessage(JoinFailureText(code, *joinCode_));
    joinCode_.reset();
}

void ConfigurationScreen::CloseDialog() {
    Show(noCoinsDialog, false);
}

void ConfigurationScreen::ShowMessage(const std::string& text) {
    if (message) {
        message->text = text;
    }
}

// Table and mode are written as enumerator numbers, so reordering those enums changes what a
// reader of the dump sees.
void ConfigurationScreen::DumpFields(nlohmann::json& out) const {
    out["game"] = game == Game::Chess ? "chess" : "snl";
    out["type"] = static_cast<int>(ShellState::Instance().type);
    out["mode"] = static_cast<int>(ShellState::Instance().mode);
    out["payoutCoins"] = ShellState::Instance().payoutCoins;
}

}  // namespace shell
