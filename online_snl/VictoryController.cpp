#include "online_snl/VictoryController.h"

#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "handover/OnlineSelection.h"
#include "handover/SnlResult.h"
#include "handover/SnlRoom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/Stakes.h"

namespace {

void Show(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

void SetAmount(engine::Object* panel, long long amount) {
    if (!panel) {
        return;
    }
    if (engine::Object* child = engine::Wiring::ChildAt(*panel, 1)) {
        if (auto* text = engine::Wiring::Get<engine::Text>(*child)) {
            text->text = std::to_string(amount);
        }
    }
}

}  // namespace

VictoryController::VictoryController() {
    RegisterMethod("TryLoadScene MenuScene", [this] { TryLoadScene("MenuScene"); });
}

void VictoryController::ShowPlaces(size_t shown) {
    const auto& result = handover::SnlResultHandOver::Instance;
    for (size_t i = 0; i < checkWinner.size(); ++i) {
        const bool on = i < shown && result && i < result->winnerSprite.size();
        Show(checkWinner[i], on);
        if (on) {
            if (auto* image = engine::Wiring::Get<engine::Image>(*checkWinner[i])) {
                image->sprite = result->winnerSprite[i];
            }
        }
    }
}

void VictoryController::ShowPrizes(bool withSecond, long long stake) {
    Show(first, true);
    SetAmount(first, 2 * stake);
    Show(second, withSecond);
    if (withSecond) {
        SetAmount(second, stake);
    }
}

void VictoryController::OnStart() {
    if (AdHandler::Instance) {
        AdHandler::Instance->ShowBanner();
        AdHandler::Instance->ShowInterstitialAd();
    }
    Show(first, false);
    Show(second, false);
    ShowPlaces(0);
    const std::string& game = handover::OnlineSelectionHandOver::gameSelectedName;
    const auto& result = handover::SnlResultHandOver::Instance;
    const auto& room = handover::SnlRoomHandOver::Instance;
    if (!handover::SnlRoomHandOver::isAi || (game != "1" && game != "2") || !result || !room) {
        return;  // a game of people on one device: no prizes
    }
    const long long stake = room->payout;
    const auto& order = result->winnerPlayer;
    const bool three = order.size() >= 3;
    ShowPlaces(three ? 3 : 1);
    ShowPrizes(three, stake);
    ProfileStore& profile = ShellState::Instance().profile;
    const bool won = !order.empty() && order[0] == "blue";
    if (won) {
        shell::PayPayout(profile, room->match, 2 * stake);
        paid_ = 2 * stake;
        // The normal end of the table counts as a win: one finisher of two seats, three of four.
        if (game == "1" && order.size() == 1) {
            profile.UpdateUserData({{"TwoPlayerWins", std::to_string(profile.GetTwoPlayerWins() + 1)}});
        } else if (game == "2" && three) {
            profile.UpdateUserData({{"FourPlayerWins", std::to_string(profile.GetFourPlayerWins() + 1)}});
        }
    } else if (game == "2" && three && order[1] == "blue") {
        // A second place at a table of four gets the amount its panel shows, and is no win.
        shell::PayPayout(profile, room->match, stake);
        paid_ = stake;
    }
}

void VictoryController::TryLoadScene(const std::string& sceneNum) {
    room::RoomClient& rooms = room::Client();
    if (rooms.InRoom()) {
        rooms.LeaveRoom(true);
    }
    engine().LoadScene(sceneNum);
}

void VictoryController::DumpFields(nlohmann::json& out) const {
    out["paid"] = paid_;
    const auto& result = handover::SnlResultHandOver::Instance;
    out["winners"] = result ? result->winnerPlayer : std::vector<std::string>{};
}
