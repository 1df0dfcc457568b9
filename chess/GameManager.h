#pragma once

namespace Chess {

// The chess level menu. For now it holds only the hard flag that the computer player's evaluation reads;
// the menu component grows here.
class GameManager {
public:
    // True at the hard level: switches the positional term of the evaluation on. Keeps the level chosen last.
    static inline bool isHard = false;
};

}  // namespace Chess
