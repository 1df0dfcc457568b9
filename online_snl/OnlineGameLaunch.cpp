/*
 * Turns a press of Play into a matchmaking request and steps the chess stake up and down. Both
 * start methods first compare the balance with the stake, then need a live
 * MultiPlayerGameSelection, and finally branch on the table type held in ShellState. That shared
 * state also carries the stake: the bid methods write payoutCoins, and the coin check reads it on
 * the next start.
 */
#include "online_snl/OnlineGameLaunch.h"

#include "online_snl/MultiPlayerGameSelection.h"
#include "platform/engine/Button.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"

OnlineGameLaunch::OnlineGameLaunch() {
    RegisterMethod("StartSnlGame", [this] { StartSnlGame(); });
    RegisterMethod("StartChessGame", [this] { StartChessGame(); });
    RegisterMethod("ChessIncreaseBid", [this] { ChessIncreaseBid(); });
    RegisterMethod("ChessDecreaseBid", [this] { ChessDecreaseBid(); });
}

void OnlineGameLaunch::OnEnable() {
    currentBidIndex = 0;
}

bool OnlineGameLaunch::CoinsSuffice() const {
    ShellState& state = ShellState::Instance();
    // A balance equal to the stake is enough: 500 coins pass for a stake of 500, while 499 show
    // the dialog. Nothing is deducted here.
    if (state.profile.GetCoins() < state.payoutCoins) {
        if (state.dialog) {
            state.dialog->SetActive(true);
        }
        return false;
    }
    return true;
}

void OnlineGameLaunch::StartSnlGame() {
    MultiPlayerGameSelection* selection = MultiPlayerGameSelection::Instance;
    if (!CoinsSuffice()) {
        return;
    }
    if (!selection) {
        engine::Log::Warning("StartSnlGame: no matchmaking in this scene");
        return;
    }
    switch (ShellState::Instance().type) {
        case ShellState::TableType::TwoPlayer:
            // The game code is selected before the room is requested, because RouteRoomNotice uses
            // the selected code to decide where the replies go. These strings must match the ones
            // it compares.
            selection->SelectGame("1");
            selection->JoinRandomRoom2Player();
            break;
        case ShellState::TableType::FourPlayer:
            selection->SelectGame("2");
            selection->JoinRandomRoom4Player();
            break;
        case ShellState::TableType::Private:
            selection->SelectGame("SnlPrivateRoom");
            selection->CreateRoom();
            if (privateRoomPanel) {
                privateRoomPanel->SetActive(true);
            }
            break;
    }
}

void OnlineGameLaunch::StartChessGame() {
    MultiPlayerGameSelection* selection = MultiPlayerGameSelection::Instance;
    if (!CoinsSuffice()) {
        return;
    }
    if (!selection) {
        engine::Log::Warning("StartChessGame: no matchmaking in this scene");
        return;
    }
    switch (ShellState::Instance().type) {
        case ShellState::TableType::TwoPlayer:
            // Chess has codes of its own, so that join and failure notices reach the chess
            // handlers instead of the Snakes and Ladders ones.
            selection->SelectGame("3");
            selection->JoinChessRandomRoom2Player();
            break;
        case ShellState::TableType::Private:
            selection->SelectGame("ChessPrivateRoom");
            selection->CreateChessRoom();
            if (privateRoomPanel) {
                privateRoomPanel->SetActive(true);
            }
            break;
        case ShellState::TableType::FourPlayer:
            break;  // chess has no table of four
    }
}

void OnlineGameLaunch::ChessIncreaseBid() {
    // Stopping at kLast, and at 0 in ChessDecreaseBid, keeps the index inside the stake table; at
    // either end nothing is rewritten.
    if (currentBidIndex == shell::StakeStepper::kLast) {
        return;
    }
    ++currentBidIndex;
    ChessUpdateBid(true);
}

void OnlineGameLaunch::ChessDecreaseBid() {
    if (currentBidIndex < 1) {
        return;
    }
    --currentBidIndex;
    ChessUpdateBid(true);
}

void OnlineGameLaunch::ChessUpdateBid(bool changeBidInGM) {
    // Label, value and button states all come from one stepper built on the current index, so they
    // agree with each other. Passing false for changeBidInGM refreshes the display and leaves the
    // stake in play alone.
    const shell::StakeStepper stake{currentBidIndex};
    if (stakeLabel) {
        stakeLabel->text = stake.label();
    }
    if (changeBidInGM) {
        ShellState::Instance().payoutCoins = stake.value();
    }
    if (minusButton) {
        minusButton->interactable = stake.CanDecrease();
    }
    if (plusButton) {
        plusButton->interactable = stake.CanIncrease();
    }
}
