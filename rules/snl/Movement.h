#pragma once

namespace SNLMain {

// How a roll moves a token: entry only with a six (onto the block of index 1), the exact finish (a roll that
// would pass the last block is lost, no bounce back), and Master mode's even steps (2 and 4 move 2, 6 moves
// 3; 1, 3 and 5 do not move, except a 1 from the block before the last, without which a token there could
// never finish).
struct Walk {
    enum class Use {
        NoMove,  // the roll cannot move the token (on the starting block without a six; Master's odd rolls)
        Overshoot,  // the target lies past the last block: the roll is lost
        Walks,      // the token walks to `target`, one block at a time
    };
    Use use = Use::NoMove;
    int target = 0;
};

Walk PlanWalk(int position, int roll, bool masterMode, int lastIndex);

}  // namespace SNLMain
