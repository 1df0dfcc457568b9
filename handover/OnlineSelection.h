#pragma once

#include <string>

namespace handover {

// The online game the player chose, read by every later online screen: "1" and "2" (Snakes and Ladders,
// random tables of two and four), "3" (chess, random table), "SnlPrivateRoom", "ChessPrivateRoom", the
// shell's "Ludo", or "" for nothing. Written by the matchmaking; ResetAll empties it.
struct OnlineSelectionHandOver {
    static inline std::string gameSelectedName;
};

}  // namespace handover
