#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
class Object;
}  // namespace engine

namespace SNLMain {

// A seat's die: plays the roll, draws the value from a table rich in sixes while the token waits on the
// starting block and from one poor in sixes afterwards, never allows a third six in a row, and runs the
// 7-second countdown.
class SnlMissedTimer;

class DiceAnimatorController : public engine::Component {
public:
    DiceAnimatorController();

    std::vector<int32_t> DiceArray;  // token has entered: 72 entries
    std::vector<int32_t> SixArray;   // token on the starting block: 254 entries
    int32_t DiceNo = 0;
    int rolls = 0;  // values drawn or granted so far, so a screen can tell a new roll from the last one
    engine::Animator* anim = nullptr;
    engine::Object* timer = nullptr;  // the countdown ring, with an SnlMissedTimer
    double countdownSeconds = 7.0;

    // Told of every drawn roll: its value, whether the token was on the starting block, and whether the value
    // was forced to 1..4 after two sixes. For tools and tests.
    std::function<void(int value, bool onStart, bool afterTwoSixes)> rolled;

    void StartInvoke();
    void StartRollDice();
    void RollDice();
    void ChangeToIdle();
    void RewardAdRollDice();
    void AfterCountdownOver();

    static std::vector<int32_t> MakeDiceArray();
    static std::vector<int32_t> MakeSixArray();

    const char* TypeName() const override { return "DiceAnimatorController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void StopTimer();
    // The countdown ring's component; looked up at first use, since the game controller starts the first
    // countdown while the scene is still being created.
    SnlMissedTimer* Ring();

    SnlMissedTimer* ring_ = nullptr;
};

}  // namespace SNLMain
