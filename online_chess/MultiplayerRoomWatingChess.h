#pragma once

#include <optional>
#include <string>
#include <vector>

namespace MultiPlayerChess {

// What the chess waiting room hands to the game scenes. Until a waiting room has run, Instance is empty and
// the lists and names hold their initial (empty) values.
class MultiplayerRoomWatingChess {
public:
    struct Record {
        int payout = 0;  // the stake
    };
    static inline std::optional<Record> Instance;

    // The avatars of a private game, White's first.
    static inline std::vector<std::string> playerSprite;
    // Names of the room's creator and of the other player.
    static inline std::string player1;
    static inline std::string player2;
    // The two avatars of a game against the computer, the player's first.
    static inline std::vector<std::string> selectAiSprite;
    // The player's own name, shown when the player beats the computer.
    static inline std::string ainame;

    // Back to the initial values (a new run, or tests).
    static void ResetHandOver();
};

}  // namespace MultiPlayerChess
