#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

namespace SNLMain {

// The victory screen's prizes: the winners' avatars on their places, the prize of the first (and second)
// place, and the payout of twice the stake to the local player when that player won. It serves the games
// against computer players that a random table turned into and the online games of a private room.
class VictoryController : public engine::Component {
public:
    VictoryController();

    // Scene data.
    std::array<engine::Object*, 3> checkWinner{};  // places 1, 2 and 3, each with an image
    engine::Object* first = nullptr;               // prize panels; the second child holds the amount
    engine::Object* second = nullptr;
    engine::Object* trophy = nullptr;  // optional; hidden while the winners' avatars stand in its place
    // Optional: what the check of the server's dice found, for an online game ("Dice verified").
    engine::Object* diceCheck = nullptr;

    // Leaves the room, keeping the place, and loads the scene of that name.
    void TryLoadScene(const std::string& sceneNum);

    // What this screen paid the local player, for dumps and tests.
    int64_t paid() const { return paid_; }

    const char* TypeName() const override { return "VictoryController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    void ComputerGame(int seats, int64_t stake);
    void OnlineGame(int64_t stake);
    void ShowPlaces(int count);
    void SetPicture(int place, const std::string& sprite);
    void SetAmount(engine::Object* panel, int64_t amount);
    void ShowDiceCheck();
    void Pay(const std::string& match, int64_t coins, const char* winsKey, int wins);

    int64_t paid_ = 0;
    std::string caseName_ = "none";
};

}  // namespace SNLMain
