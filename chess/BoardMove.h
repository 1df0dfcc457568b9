#pragma once

#include <cstdint>

namespace Chess {

// A square of the offline board: row 0 is White's back rank, column 0 the a-file.
struct Square {
    std::int32_t row = 0;
    std::int32_t column = 0;

    friend bool operator==(const Square&, const Square&) = default;
};

// A move as the game flow records it: ((origin row, origin column), (target row, target column)).
struct BoardMove {
    Square origin;
    Square target;

    friend bool operator==(const BoardMove&, const BoardMove&) = default;
};

}  // namespace Chess
