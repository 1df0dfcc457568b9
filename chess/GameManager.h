#pragma once

#include "platform/engine/Component.h"

namespace Chess {

// The older chess menu: the mode and the three levels as separate buttons, without sounds.
class GameManager : public engine::Component {
public:
    // True at the hard level: switches the positional term of the evaluation on. Keeps the level chosen last.
    static inline bool isHard = false;

    GameManager();

    void PlayVsComp();
    void Easy();
    void Medium();
    void Hard();
    void PlayVsFriend();

    const char* TypeName() const override { return "GameManager"; }
};

}  // namespace Chess
