#pragma once

#include <optional>
#include <string>

namespace handover {

// The choice of a Snakes and Ladders game on one device: the game name ("2p", "3p", "4p", "2pComp",
// "4pComp") and whether computer players take part. The game scene reads it when it is created.
struct SnlSelection {
    std::string GameName;
    bool isAI = false;
};

// Where the choice crosses scenes. ResetAll (handover/ResetAll.h) puts these back to their initial values.
struct SnlSelectionHandOver {
    // The current choice: a fresh one each time a selection screen is created, written by its buttons or
    // by a waiting room; emptied when a game is left.
    static inline std::optional<SnlSelection> gameSelection;
    // The remembered colour choice.
    static inline std::string selectedColor;
};

}  // namespace handover
