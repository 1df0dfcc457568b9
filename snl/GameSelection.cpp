/*
 * Keeps the player's choice of game in a record that outlives this screen: creation starts a fresh
 * one, and start-up selects the default colour.
 */
#include "snl/GameSelection.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

namespace SNLMain {

GameSelection::GameSelection() {
    RegisterMethod("Home", [this] { Home(); });
}

// Reads come through here too, so merely asking for the game's name creates an empty record when
// there is none.
handover::SnlSelection& GameSelection::Choice() {
    if (!gameSelection) {
        gameSelection.emplace();
    }
    return *gameSelection;
}

void GameSelection::OnCreate() {
    gameSelection.emplace();
}

void GameSelection::OnStart() {
    selectedColor = "blue";
    selectPlayer(0);
    if (!engine::Preferences::HasKey("2P")) {
        engine::Preferences::SetInt("2P", 1);
    }
}

void GameSelection::selectPlayer(int choosedPlayer) {
    if (choosedPlayer >= 0 && choosedPlayer <= 3 && choosedPlayer < static_cast<int>(colorName.size())) {
        selectedColor = colorName[choosedPlayer];
    }
}

void GameSelection::Home() {
    engine().LoadScene("Scene_HomeScreen");
}

void GameSelection::DumpFields(nlohmann::json& out) const {
    // Tests the record directly instead of calling Choice(), so a dump does not create one.
    out["GameName"] = gameSelection ? gameSelection->GameName : "";
    out["isAI"] = gameSelection && gameSelection->isAI;
    out["selectedColor"] = selectedColor;
}

}  // namespace SNLMain
