#include "online_snl/VictoryController.h"

#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "handover/OnlineSelection.h"
#include "handover/SnlResult.h"
#include "handover/SnlRoom.h"
#include "online_snl/MultiPlayerGameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/Stakes.h"

namespace SNLMain {

namespace {
constexpr const char* kLocalColour = "blue";  // the local player's seat in a game against computers
}

VictoryController::VictoryController() = default;

void VictoryController::OnCreate() {
    for (size_t i = 0; i < checkWinner.size(); ++i) {
        engine::Wiring::Require(*this, checkWinner[i], "checkWinner[" + std::to_string(i) + "]");
    }
    engine::Wiring::Require(*this, first, "first");
    engine::Wiring::Require(*this, second, "second");

    if (AdHandler::Instance) {
        AdHandler::Instance->ShowBanner();
        AdHandler::Instance->ShowInterstitialAd();
    }
    const std::string& game = handover::OnlineSelectionHandOver::gameSelectedName;
    const auto& room = handover::SnlRoomHandOver::Instance;
    // Without a room hand-over the stake is 0, so the panels and any payment come to 0 coins.
    const int64_t stake = room ? room->payout : 0;
    if (game == "1" && handover::SnlRoomHandOver::isAi) {
        ComputerGame(2, stake);
    } else if (game == "2" && handover::SnlRoomHandOver::isAi) {
        ComputerGame(4, stake);
    } else if (game == "SnlPrivateRoom") {
        OnlineGame(stake);
    } else {
        ShowPlaces(0);  // a game of people on one device: no prizes
    }
}

void VictoryController::ShowPlaces(int count) {
    for (int i = 0; i < static_cast<int>(checkWinner.size()); ++i) {
        if (checkWinner[i]) {
            // The first count places are shown. A count of 1 gives one winner and the first prize,
            // 3 adds the second prize, and 0 leaves only the trophy.
            checkWinner[i]->SetActive(i < count);
        }
    }
    if (first) {
        first->SetActive(count >= 1);
    }
    if (second) {
        second->SetActive(count >= 3);
    }
    if (trophy) {
        trophy->SetActive(count == 0);
    }
}

void VictoryController::SetPicture(int place, const std::string& sprite) {
    // The place must be a valid index of checkWinner; an empty slot or one without an Image is
    // passed over.
    engine::Object* o = checkWinner[place];
    if (auto* image = o ? engine::Wiring::Get<engine::Image>(*o) : nullptr) {
        image->sprite = sprite;
    }
}

void VictoryController::SetAmount(engine::Object* panel, int64_t amount) {
    // The amount is written to the panel's child at index 1, so reordering the panel's children in
    // the scene would break this.
    engine::Object* label = panel ? engine::Wiring::ChildAt(*panel, 1) : nullptr;
    if (auto* text = label ? engine::Wiring::Get<engine::Text>(*label) : nullptr) {
        text->text = std::to_string(amount);
    }
}

void VictoryController::Pay(const std::string& match, int64_t coins, const char* winsKey, int wins) {
    ProfileStore& profile = ShellState::Instance().profile;
    shell::PayPayout(profile, match, coins);
    paid_ += coins;
    if (winsKey) {
        // The profile stores the new total, not an increment, so wins must be the count from
        // before this game: 4 is written as "5". A null key pays coins without counting a win.
        profile.UpdateUserData({{winsKey, std::to_string(wins + 1)}});
    }
    engine::Log::Info("Victory: paid " + std::to_string(coins) + " coins" +
                      (winsKey ? std::string(", ") + winsKey + " + 1" : std::string()));
}

void VictoryController::ComputerGame(int seats, int64_t stake) {
    caseName_ = seats == 2 ? "computer-2" : "computer-4";
    const auto& result = handover::SnlResultHandOver::Instance;
    // Returning on an empty order also makes the order[0] read further down valid.
    if (!result || result->winnerPlayer.empty()) {
        ShowPlaces(0);
        return;
    }
    const auto& order = result->winnerPlayer;
    const auto& sprites = result->winnerSprite;
    const auto& room = handover::SnlRoomHandOver::Instance;
    const std::string match = room ? room->match : "";
    ProfileStore& profile = ShellState::Instance().profile;
    // There are either three places or one: an order of two names still shows a single winner.
    const int finishers = order.size() >= 3 ? 3 : 1;
    ShowPlaces(finishers);
    // The sprite list may be shorter than the order, so the loop stops at whichever ends first.
    for (int place = 0; place < finishers && place < static_cast<int>(sprites.size()); ++place) {
        SetPicture(place, sprites[place]);
    }
    // With a stake of 100 the first panel reads 200 and the second, when shown, 100.
    SetAmount(first, 2 * stake);
    if (finishers == 3) {
        SetAmount(second, stake);
    }
    // The normal end: one finisher of two seats, three of four, and only that counts as a win.
    const bool normalEnd = (seats == 2) == (finishers == 1);
    const char* winsKey = seats == 2 ? "TwoPlayerWins" : "FourPlayerWins";
    const int wins = seats == 2 ? profile.GetTwoPlayerWins() : profile.GetFourPlayerWins();
    if (order[0] == kLocalColour) {
        // Pays the same amount the first panel shows; only the win count depends on how the game
        // ended.
        Pay(match, 2 * stake, normalEnd ? winsKey : nullptr, wins);
    } else if (seats == 4 && finishers == 3 && order[1] == kLocalColour) {
        // A second place gets what its panel shows, the stake back, and is no win.
        Pay(match, stake, nullptr, wins);
    }
}

void VictoryController::OnlineGame(int64_t stake) {
    caseName_ = "online";
    using Game = MultiPlayerGameManager;
    if (Game::winner_Id.empty()) {
        ShowPlaces(0);  // no online game ended here
        return;
    }
    ShowPlaces(1);
    if (!Game::winnerSprite.empty()) {
        SetPicture(0, Game::winnerSprite[0]);
    }
    SetAmount(first, 2 * stake);
    ShowDiceCheck();
    if (Game::serverStake > 0) {
        return;  // the server took the stakes and pays the winner itself
    }
    // A server that keeps no matches: each device decides for itself, so exactly the winner's device pays.
    const int me = room::Client().LocalPlayer().actorNumber;
    if (!Game::winner_Id.empty() && me != 0 && Game::winner_Id[0] == me) {
        Pay(Game::matchId, 2 * stake, "TwoPlayerWins", ShellState::Instance().profile.GetTwoPlayerWins());
    }
}

void VictoryController::ShowDiceCheck() {
    const DiceCheck check = MultiPlayerGameManager::CheckDice();
    if (check.verified) {
        engine::Log::Info(
            "Online game: dice verified: " + std::to_string(MultiPlayerGameManager::seenRolls.size()) +
            " rolls match the seed the server committed to");
    } else {
        engine::Log::Warning("Online game: dice not verified: " + check.problem);
    }
    if (engine::Text* text = diceCheck ? engine::Wiring::Get<engine::Text>(*diceCheck) : nullptr) {
        text->text = check.verified ? "Dice verified" : "Warning: dice not verified (" + check.problem + ")";
        diceCheck->SetActive(true);
    }
}

void VictoryController::TryLoadScene(const std::string& sceneNum) {
    room::RoomClient& rooms = room::Client();
    // The room is left before the scene changes, so the next scene does not start inside the
    // finished game's room; outside a room only the load happens.
    if (rooms.InRoom()) {
        rooms.LeaveRoom(true);
    }
    engine().LoadScene(sceneNum);
}

void VictoryController::DumpFields(nlohmann::json& out) const {
    out["case"] = caseName_;
    out["paid"] = paid_;
    out["diceVerified"] = MultiPlayerGameManager::CheckDice().verified;
}

}  // namespace SNLMain
