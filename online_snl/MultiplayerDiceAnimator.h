#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
class Button;
class Object;
}  // namespace engine
namespace room {
class NetworkView;
}

namespace SNLMain {

class SnlMissedTimer;

// A seat's die in the online game. On the turn holder's device it rolls (a uniform draw over one of two
// 18-entry tables) and tells the other device the value; on the other device it only shows that value. It
// runs the seat's 7-second countdown on its owner's device; the fifth timeout makes that player leave.
class MultiplayerDiceAnimator : public engine::Component {
public:
    static constexpr double kCountdownSeconds = 7.0;
    static constexpr double kWalkDelaySeconds = 1.0;  // from the shown face to the walk

    MultiplayerDiceAnimator();
    ~MultiplayerDiceAnimator() override;

    // Scene data.
    int viewId = 0;                      // the die's networked view, the same on both devices
    engine::Object* diceImg = nullptr;   // the highlight
    engine::Object* timerImg = nullptr;  // the countdown ring, with an SnlMissedTimer

    room::NetworkView* pv = nullptr;
    engine::Button* click = nullptr;
    engine::Animator* animator = nullptr;
    int32_t DiceNo = 0;
    std::vector<int32_t> No;         // a token that has entered
    std::vector<int32_t> sixChance;  // a token on the starting block

    // Told of every own roll: its value and whether the token was on the starting block. For tools and tests.
    std::function<void(int value, bool onStart)> rolled;

    static std::vector<int32_t> MakeNo();
    static std::vector<int32_t> MakeSixChance();

    void CheckPlayerId(int currentPlayer);
    void StartInvoke();
    void CancleInvoke();
    void RollAni();
    void SetDiceNo(int no);
    void GetDiceNo();
    void SetDiceNoClient(int no);
    void GetClientDiceNo();
    void AfterCountdownOver();

    const char* TypeName() const override { return "MultiplayerDiceAnimator"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;

    // The actor number that owns this die.
    int Owner() const;

private:
    SnlMissedTimer* Ring();
    void StopRing();
    engine::Routine WalkAfterRoll();

    std::unique_ptr<room::NetworkView> view_;
    SnlMissedTimer* ring_ = nullptr;
};

}  // namespace SNLMain
