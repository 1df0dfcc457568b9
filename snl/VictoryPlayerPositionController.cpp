/*
 * Puts the finishers' figures on their places on the victory screen. The finishing order is copied
 * from the GameManager instance, each name in it is matched to one of four wired figures, and that
 * figure takes the position and scale of the place with the same index. The copy stays in
 * winPlayers, which the field dump reports.
 */
#include "snl/VictoryPlayerPositionController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Wiring.h"
#include "snl/GameManager.h"

namespace SNLMain {

void VictoryPlayerPositionController::OnCreate() {
    engine::Wiring::Require(*this, bluePlayer, "bluePlayer");
    engine::Wiring::Require(*this, redPlayer, "redPlayer");
    engine::Wiring::Require(*this, greenPlayer, "greenPlayer");
    engine::Wiring::Require(*this, yellowPlayer, "yellowPlayer");
    // After an online game, or when the last offline game was left, there is no offline order to show.
    winPlayers = GameManager::Instance ? GameManager::Instance->winnerPlayer : std::vector<std::string>{};
    // Stops at the shorter list: with three names and two places, the third name moves no figure.
    for (size_t i = 0; i < winPlayers.size() && i < position.size(); ++i) {
        for (engine::Object* figure : {bluePlayer, redPlayer, greenPlayer, yellowPlayer}) {
            if (figure && figure->name() == winPlayers[i]) {
                figure->SetActive(true);
                figure->SetPosition(position[i]->position());
                figure->localScale = position[i]->localScale;
                break;
            }
        }
    }
}

void VictoryPlayerPositionController::DumpFields(nlohmann::json& out) const {
    out["winPlayers"] = winPlayers;
}

}  // namespace SNLMain
