#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/snl/Pieces.h"

namespace SNLMain {

// A piece on the board, its ends as block indices (counted from 0, as tokens stand on them).
struct BoardPiece {
    std::string tag;  // "Snake" or "Ladder"
    int startPos = 0;
    int EndPos = 0;
    bool IsLadder() const { return tag == "Ladder"; }
    bool IsSnake() const { return tag == "Snake"; }
};

// The blocks in walking order (0 the starting block, LastIndex() the finish) and the 15 pieces of a game, in
// board order: entry k is the pool's piece pattern[k].
class Board {
public:
    // Pattern entries outside the pool are left out.
    explicit Board(const std::vector<std::int32_t>& pattern, int blocks = kBlocks,
                   const std::vector<PieceSpec>& pool = PiecePool());

    int LastIndex() const { return blocks_ - 1; }
    const std::vector<BoardPiece>& Pieces() const { return pieces_; }
    // The first piece in board order that starts on `block`, or -1: the one whose kind carries a token
    // that ends its walk there.
    int PieceAt(int block) const;

private:
    int blocks_;
    std::vector<BoardPiece> pieces_;
};

}  // namespace SNLMain
