#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace SNLMain {

// The choice of an offline game, read by the game scene when it starts: the game name ("2p", "3p", "4p",
// "2pComp", "4pComp") and whether computer players take part.
class GameSelection : public engine::Component {
public:
    // The most recent selection. Once its scene is gone it points to a detached copy of the choice, so the
    // game scene can still read it; BackFromGamePlay empties it.
    static GameSelection* gameSelection;
    static std::string selectedColor;

    GameSelection();
    ~GameSelection() override;

    std::string GameName;
    bool isAI = false;
    std::vector<std::string> colorName{"blue", "red", "green", "yellow"};

    void SelectGame(const std::string& gname) { GameName = gname; }
    const std::string& gameName() const { return GameName; }
    void SelectAI(bool isAi) { isAI = isAi; }
    bool IsAi() const { return isAI; }
    void selectPlayer(int choosedPlayer);
    void ChangeColor(const std::string& ColorName) { selectedColor = ColorName; }
    const std::string& SelectedName() const { return selectedColor; }
    void Home();

    // Empties the selection (the detached copy included).
    static void Clear();

    const char* TypeName() const override { return "GameSelection"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    static std::unique_ptr<GameSelection> kept_;
};

}  // namespace SNLMain
