// The snakes and ladders of the board. Starts lie between 2 and 99, no piece ends on the finish or on the
// start of another, and no two share a start block, so every landing has one clear outcome.
#include "rules/snl/Pieces.h"

namespace SNLMain {

const std::vector<PieceSpec>& PiecePool() {
    static const std::vector<PieceSpec> pool = {
        {"Ladder", 4, 25},   // 0
        {"Snake", 17, 7},    // 1
        {"Ladder", 9, 31},   // 2
        {"Snake", 34, 12},   // 3
        {"Ladder", 21, 42},  // 4
        {"Snake", 47, 26},   // 5
        {"Ladder", 28, 55},  // 6
        {"Snake", 62, 19},   // 7
        {"Ladder", 36, 57},  // 8
        {"Snake", 54, 33},   // 9
        {"Ladder", 51, 72},  // 10
        {"Snake", 87, 45},   // 11
        {"Ladder", 63, 81},  // 12
        {"Snake", 93, 68},   // 13
        {"Ladder", 71, 91},  // 14
        {"Snake", 95, 75},   // 15
        {"Ladder", 80, 97},  // 16
        {"Snake", 98, 78},   // 17
        {"Snake", 64, 43},   // 18
        {"Ladder", 2, 23},   // 19: in the pool, never drawn
    };
    return pool;
}

}  // namespace SNLMain
