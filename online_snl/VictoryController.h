#pragma once

#include <array>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

// The prizes of the victory scene ("scene_Victory") after a random table that turned into a game against
// computer players: the winners' avatars, the amounts (twice the stake for the first place, the stake for the
// second) and the payout to this player, who always plays the seat "blue". The stake was taken when the
// table's seven seconds ran out. Any other game (people on one device) shows no prizes.
class VictoryController : public engine::Component {
public:
    // Scene data.
    std::array<engine::Object*, 3> checkWinner{};  // places 1 to 3, each with an image
    engine::Object* first = nullptr;               // prize panels; their second child shows the amount
    engine::Object* second = nullptr;

    VictoryController();

    // Leaves the room (keeping the place) and loads the scene.
    void TryLoadScene(const std::string& sceneNum);

    const char* TypeName() const override { return "VictoryController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;

private:
    void ShowPlaces(size_t shown);
    void ShowPrizes(bool withSecond, long long stake);
    long long paid_ = 0;
};
