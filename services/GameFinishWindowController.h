#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "services/BackendLink.h"

namespace engine {
class Object;
class Text;
class Image;
}  // namespace engine

// The results window of a board game played in the menu shell. The game calls showWindow once, at its end,
// on the main thread, with the players who finished (in finishing order), the others (in the shell's order)
// and the two prizes. The window fills its slots, credits one win on "Daily Wins", "Weekly Wins" and
// "Monthly Wins" when the local player's stored display name equals the first finisher's, and reports the
// game with GET "/history?players=A,B&prizes=P1,P2" (each name percent-encoded). A script reaches it with
// `show-results FINISHED | OTHERS | FIRST_PRIZE SECOND_PRIZE` (see client/ServicesCommands.h).
class GameFinishWindowController : public engine::Component {
public:
    struct Player {
        std::string name;
        std::string avatar;  // sprite
        std::string id;      // the player's nickname in the room
    };

    engine::Object* Window = nullptr;
    std::vector<engine::Object*> AvatarsMain;
    std::vector<engine::Image*> AvatarsImage;
    std::vector<engine::Text*> Names;
    std::vector<engine::Object*> Backgrounds;
    std::vector<engine::Object*> PrizeMainObjects;
    std::vector<engine::Text*> prizeText;
    std::vector<engine::Object*> placeIndicators;
    std::string WinnerName;

    static inline GameFinishWindowController* Instance = nullptr;

    void showWindow(const std::vector<Player>& finished, const std::vector<Player>& others,
                    int firstPlacePrize, int secondPlacePrize);
    void GetName(const std::string& playerId);
    void onres(const std::map<std::string, std::string>& data);
    void onerr(const std::string& error);
    void GetRequest(const std::vector<std::string>& names, int firstPrize, int secondPrize);

    const char* TypeName() const override { return "GameFinishWindowController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void FillSlot(size_t slot, const Player& player);

    BackendLink link_;
};
