#pragma once

namespace SNLMain {

// The turn rules both games share.

// A six gives the same seat another roll. On one device a seat rolls at most three times in a row: after two
// sixes the third roll is drawn from 1 to 4 instead of the table.
inline constexpr int kSix = 6;
inline constexpr int kSixesInARow = 2;
inline bool RollAfterTwoSixes(int sixCounter) {
    return sixCounter == kSixesInARow;
}

// A seat whose countdown runs out loses the turn; its fifth timeout ends the game for it.
inline constexpr double kTurnSeconds = 7.0;
inline constexpr int kMissesTolerated = 4;
inline bool TimeoutForfeits(int missedCount) {
    return missedCount > kMissesTolerated - 1;
}

// The seat after `seat` at a table of `seats`.
inline int NextSeat(int seat, int seats) {
    return seat + 1 >= seats ? 0 : seat + 1;
}

}  // namespace SNLMain
