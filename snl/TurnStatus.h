#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Text;
}  // namespace engine

namespace SNLMain {

class DiceAnimatorController;

// What the player needs to read during a game on one device: whose turn it is ("You" for the player's own
// seat against the computer), that a six is needed to leave START, how many of the five turns that end the
// game for a seat it has missed, and the number just rolled, large beside the die that rolled it.
class TurnStatus : public engine::Component {
public:
    engine::Text* statusText = nullptr;
    static constexpr const char* kYou = "You";
    // Each die's child text of this name shows the number it rolled last (scene data).
    std::string rolledTextName = "Rolled";

    // Timeouts after which a seat's fifth ends the game for it (the countdown's own rule, shown here).
    static constexpr int kMissesAllowed = 5;

    // The words for a seat: "You" for the player's seat against the computer, else its colour.
    static std::string SeatName(int seat);
    // The status line for the current seat, as shown.
    static std::string Describe();

    const char* TypeName() const override { return "TurnStatus"; }

protected:
    void OnLateUpdate() override;

private:
    engine::Text* RolledText(const DiceAnimatorController* die) const;
    std::vector<int> rollsSeen_;
};

}  // namespace SNLMain
