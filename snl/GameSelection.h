#pragma once

#include <string>
#include <vector>

#include "handover/SnlSelection.h"
#include "platform/engine/Component.h"

namespace SNLMain {

// The selection screen's component: its buttons choose the game (name and computer flag) and the colour.
// The choice itself is the record `gameSelection` (with `GameName` and `isAI`) and the static
// `selectedColor` of handover::SnlSelectionHandOver, which the game scene reads after this screen is gone.
class GameSelection : public engine::Component, public handover::SnlSelectionHandOver {
public:
    GameSelection();

    std::vector<std::string> colorName{"blue", "red", "green", "yellow"};

    void SelectGame(const std::string& gname) { Choice().GameName = gname; }
    const std::string& gameName() const { return Choice().GameName; }
    void SelectAI(bool isAi) { Choice().isAI = isAi; }
    bool IsAi() const { return Choice().isAI; }
    void selectPlayer(int choosedPlayer);
    void ChangeColor(const std::string& ColorName) { selectedColor = ColorName; }
    const std::string& SelectedName() const { return selectedColor; }
    void Home();

    const char* TypeName() const override { return "GameSelection"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    // The current choice; a fresh one if a game was left since this screen was created.
    static handover::SnlSelection& Choice();
};

}  // namespace SNLMain
