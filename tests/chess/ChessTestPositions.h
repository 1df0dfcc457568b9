#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chess/AI_Script.h"
#include "chess/FenPosition.h"
#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"
#include "chess/GameState.h"

namespace Chess::Testing {

inline constexpr const char* kAfterKingsPawn = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
inline constexpr const char* kAfterQueensPawn = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1";

// The snapshot of a FEN position; fails the test on a malformed one.
inline GameState FromFen(const std::string& fen) {
    FenPosition position;
    std::string error;
    EXPECT_TRUE(FenPosition::Parse(fen, position, error)) << fen << ": " << error;
    return position.state;
}

inline Piece Empty() {
    return Piece(eTeam::MID, eState::FREE, eType::EMPTY);
}

// Easy, medium and hard as the level choice sets them.
inline SearchSettings Level(int depth, bool hard) {
    SearchSettings settings;
    settings.depth = depth;
    settings.hard = hard;
    return settings;
}

// Saves and restores the statics the search reads, so tests may set them freely.
class SearchStatics : public ::testing::Test {
protected:
    void SetUp() override {
        depth_ = AI_Script::Depth;
        hard_ = GameManager::isHard;
        counts_ = GamePlayManager::PieceCounts;
    }
    void TearDown() override {
        AI_Script::Depth = depth_;
        GameManager::isHard = hard_;
        GamePlayManager::PieceCounts = counts_;
    }

private:
    int depth_ = 0;
    bool hard_ = false;
    std::array<int, 12> counts_{};
};

}  // namespace Chess::Testing
