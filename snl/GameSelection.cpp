#include "snl/GameSelection.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

namespace SNLMain {

GameSelection* GameSelection::gameSelection = nullptr;
std::string GameSelection::selectedColor;
std::unique_ptr<GameSelection> GameSelection::kept_;

GameSelection::GameSelection() {
    RegisterMethod("Home", [this] { Home(); });
}

GameSelection::~GameSelection() {
    if (gameSelection == this) {
        gameSelection = nullptr;
    }
}

void GameSelection::OnCreate() {
    gameSelection = this;
    kept_.reset();
}

void GameSelection::OnStart() {
    selectedColor = "blue";
    selectPlayer(0);
    if (!engine::Preferences::HasKey("2P")) {
        engine::Preferences::SetInt("2P", 1);
    }
}

void GameSelection::OnDestroy() {
    if (gameSelection != this) {
        return;
    }
    // The game scene reads the choice after the selection screen is gone.
    auto copy = std::make_unique<GameSelection>();
    copy->GameName = GameName;
    copy->isAI = isAI;
    copy->colorName = colorName;
    kept_ = std::move(copy);
    gameSelection = kept_.get();
}

void GameSelection::selectPlayer(int choosedPlayer) {
    if (choosedPlayer >= 0 && choosedPlayer <= 3 && choosedPlayer < static_cast<int>(colorName.size())) {
        selectedColor = colorName[choosedPlayer];
    }
}

void GameSelection::Home() {
    engine().LoadScene("Scene_HomeScreen");
}

void GameSelection::Clear() {
    gameSelection = nullptr;
    kept_.reset();
}

void GameSelection::DumpFields(nlohmann::json& out) const {
    out["GameName"] = GameName;
    out["isAI"] = isAI;
    out["selectedColor"] = selectedColor;
}

}  // namespace SNLMain
