#include "rules/snl/Board.h"

namespace SNLMain {

Board::Board(const std::vector<std::int32_t>& pattern, int blocks, const std::vector<PieceSpec>& pool)
    : blocks_(blocks) {
    for (std::int32_t index : pattern) {
        if (index < 0 || index >= static_cast<std::int32_t>(pool.size())) {
            continue;
        }
        const PieceSpec& spec = pool[static_cast<std::size_t>(index)];
        pieces_.push_back({spec.tag, spec.start - 1, spec.end - 1});
    }
}

int Board::PieceAt(int block) const {
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        if (pieces_[k].startPos == block) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace SNLMain
