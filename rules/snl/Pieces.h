#pragma once

#include <string>
#include <vector>

namespace SNLMain {

// A snake or ladder of the pool, its ends as block numbers counted from 1 (as the board is drawn).
struct PieceSpec {
    std::string tag;  // "Snake" or "Ladder"
    int start = 0;
    int end = 0;
};

inline constexpr int kBlocks = 100;        // blocks of the board, the starting block and the finish included
inline constexpr int kPiecesOnBoard = 15;  // pieces drawn for a game
inline constexpr int kPatternDrawnFrom = 19;  // pool indices 0..18 are drawn; the pool's 20th piece never is

// The pool of pieces that every board draws from, client and server alike.
const std::vector<PieceSpec>& PiecePool();

}  // namespace SNLMain
