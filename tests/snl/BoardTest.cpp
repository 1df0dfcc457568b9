// The board: the draw of the 15 pieces, landings on snakes and ladders, Quick mode's hidden pieces.
#include <algorithm>
#include <set>

#include "platform/engine/SpriteRenderer.h"
#include "scenes/SnlScenes.h"
#include "tests/snl/SnlFixture.h"

namespace {

using SNLMain::SNLController;

// Checks the board through the running game; apart from the pool test, each test starts one from
// the selection screen. `MultiplayerSnlPatter` holds the drawn pool indices, `snl_con` the piece
// for each index, and `sNLControllers` the drawn pieces in the order of the draw. The tests that
// move a token share one recipe: wait for seat 0's turn, put its token two blocks short of a
// piece, force the die to 2 and tap, so that a single roll lands on the piece's start.
class BoardTest : public SnlFixture {
protected:
    // The first board piece of this kind whose start lies at least `room` blocks above the starting block.
    SNLController* PieceOnBoard(const std::string& kind, int room) {
        for (SNLController* piece : gm()->sNLControllers) {
            if (piece->GetBlockName() == kind && piece->startPos >= room) {
                return piece;
            }
        }
        return nullptr;
    }
};

TEST_F(BoardTest, PoolDataIsPlayable) {
    const auto& pool = scenes::SnlPiecePool();
    ASSERT_EQ(pool.size(), 20u);
    std::set<int> starts;
    int ladders = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        const auto& p = pool[i];
        // The pool counts blocks from 1, so 2 to 99 keeps every start off the starting block and
        // off the finish, block 100.
        EXPECT_GE(p.start, 2) << i;
        EXPECT_LE(p.start, 99) << i;
        EXPECT_TRUE(starts.insert(p.start).second) << "two pieces start on block " << p.start;
        EXPECT_NE(p.end, 100) << "a piece ending on the finish would never record its finisher";
        if (p.tag == "Ladder") {
            EXPECT_GT(p.end, p.start) << i;
            // Index 19 is never drawn, so a ladder there would not help a board and is left out of
            // the count.
            ladders += i < 19 ? 1 : 0;
        } else {
            EXPECT_EQ(p.tag, "Snake");
            EXPECT_LT(p.end, p.start) << i;
        }
    }
    // A board leaves out 4 of the 19 drawable pieces. With 7 ladders at least 7 - 4 = 3 are on any
    // board; with 12 ladders there are 7 snakes, of which again at least 3 are drawn. Tests that
    // look for a piece of each kind depend on this.
    EXPECT_GE(ladders, 7);
    EXPECT_LE(ladders, 12);
}

TEST_F(BoardTest, DrawsFifteenDistinctPiecesNeverTheLast) {
    Start("4p");
    std::set<int> seen;
    for (int round = 0; round < 500; ++round) {
        // Start has already drawn a board into this list, so it is emptied first and the 15
        // counted belong to this round.
        gm()->MultiplayerSnlPatter.clear();
        gm()->FillArray();
        const auto& drawn = gm()->MultiplayerSnlPatter;
        ASSERT_EQ(drawn.size(), 15u);
        std::set<int> distinct(drawn.begin(), drawn.end());
        ASSERT_EQ(distinct.size(), 15u);
        for (int v : drawn) {
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 18);
            seen.insert(v);
        }
    }
    // An even draw leaves a given piece out of a round 4 times in 19; missing all 500 rounds is
    // practically impossible, so a gap here means that the draw cannot reach that piece.
    EXPECT_EQ(seen.size(), 19u) << "every piece 0..18 should come up";
}

TEST_F(BoardTest, BoardShowsExactlyTheDrawnPiecesWithIndicesFromZero) {
    Start("2p");
    const auto& pool = scenes::SnlPiecePool();
    ASSERT_EQ(gm()->sNLControllers.size(), 15u);
    for (size_t k = 0; k < 15; ++k) {
        int index = gm()->MultiplayerSnlPatter[k];
        SNLController* piece = gm()->sNLControllers[k];
        EXPECT_EQ(piece, gm()->snl_con[index]);
        EXPECT_TRUE(piece->object().activeSelf());
        // The pool's block numbers become indices into `blocks`: a start of 2 is held as 1, and
        // `blocks[1]` is the second block.
        EXPECT_EQ(piece->startPos, pool[index].start - 1);
        EXPECT_EQ(piece->EndPos, pool[index].end - 1);
    }
    for (size_t i = 0; i < gm()->snl_con.size(); ++i) {
        // `snl_con` also holds the pieces that were not drawn, and those must be switched off.
        bool drawn = std::count(gm()->MultiplayerSnlPatter.begin(), gm()->MultiplayerSnlPatter.end(), i) > 0;
        EXPECT_EQ(gm()->snl_con[i]->object().activeSelf(), drawn) << i;
    }
    EXPECT_EQ(gm()->blocks.size(), 100u);
    EXPECT_EQ(gm()->blocks[0].BlockName(), "Block_1");
    EXPECT_EQ(gm()->blocks[99].BlockName(), "Block_100");
    EXPECT_NE(e->Find("Block_57"), nullptr);
}

// A ladder or snake puts the token on the start of another piece; that piece must not carry it.
TEST_F(BoardTest, TokenPutDownByAPieceIsNotCarriedAgain) {
    for (const char* kind : {"Ladder", "Snake"}) {
        SCOPED_TRACE(kind);
        Start("2p");
        WaitForTurn(0);
        // A start of at least 3 puts the token on index 1 or higher, so it walks from a block
        // beyond the starting one. For a start of 10 it is placed on 8 and the 2 brings it to 10.
        SNLController* carrier = PieceOnBoard(kind, 3);
        ASSERT_NE(carrier, nullptr);
        SNLController* other =
            carrier == gm()->sNLControllers[0] ? gm()->sNLControllers[1] : gm()->sNLControllers[0];
        other->startPos = carrier->EndPos;  // the landing block is now the start of another board piece
        Place(0, carrier->startPos - 2);
        Force(0, 2);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(1));
        EXPECT_EQ(token(0)->currentPosition, carrier->EndPos);
        // The turn has already passed on; the extra seconds would show a second carry that begins
        // late.
        e->RunFor(3);
        EXPECT_EQ(token(0)->currentPosition, carrier->EndPos);
        EXPECT_EQ(other->player, nullptr);
        EXPECT_TRUE(token(0)->object().activeSelf());
    }
}

TEST_F(BoardTest, QuickModeHidesSomePiecesWhoseSequencesStillComplete) {
    // Filled in before the first Start, so that the mode is there when the game scene opens.
    MultiplayerRoomWaiting::Instance.emplace().GameType = handover::GameMode::Quick;
    int hiddenSeen = 0;
    // Which pieces are hidden varies from board to board, so several games are played. One without
    // a hidden snake that has room for the approach only adds to the count.
    for (int game = 0; game < 6; ++game) {
        Start("2p");
        ASSERT_EQ(gm()->sNLControllers.size(), 15u);
        SNLController* hidden = nullptr;
        for (SNLController* piece : gm()->sNLControllers) {
            EXPECT_GE(piece->startPos, 1) << "ends must be block indices, also for hidden pieces";
            if (!piece->object().activeSelf()) {
                ++hiddenSeen;
                if (piece->GetBlockName() == "Snake" && piece->startPos >= 3) {
                    hidden = piece;
                }
            }
        }
        if (!hidden) {
            continue;
        }
        WaitForTurn(0);
        Place(0, hidden->startPos - 2);
        Force(0, 2);
        Tap(0);
        ASSERT_TRUE(WaitForTurn(1)) << "a hidden snake must still put the token down and pass the turn";
        EXPECT_EQ(token(0)->currentPosition, hidden->EndPos);
        EXPECT_TRUE(token(0)->object().activeSelf());
    }
    EXPECT_GT(hiddenSeen, 0);
    MultiplayerRoomWaiting::Instance.reset();
}

// The fixture resets the hand-over statics and this test sets no mode, so nothing asks for hidden
// pieces.
TEST_F(BoardTest, ClassicModeShowsEveryDrawnPiece) {
    Start("4pComp");
    for (SNLController* piece : gm()->sNLControllers) {
        EXPECT_TRUE(piece->object().activeSelf());
    }
}

// Boards 0 and 1 take the small scale; boards 2 and 3 keep the scene's, which this test sets apart from it.
TEST_F(BoardTest, BoardScaleByPicture) {
    constexpr float kSceneScale = 0.9f;
    // Replaces the scene's builder under the same name. The board exists only once the normal
    // builder has run, so its scale is changed after that.
    engine::Engine::RegisterScene("Scene_GamePlay_AI", [](engine::Engine& en) {
        scenes::BuildSnlGameScene(en);
        en.Find("board")->localScale = {kSceneScale, kSceneScale, kSceneScale};
    });
    struct Case {
        int board;
        std::string sprite;
        float scale;
    };
    for (const Case& c : {Case{0, "board_plain_0", 0.6608203f}, Case{1, "board_plain_1", 0.6608203f},
                          Case{2, "board_plain_2", kSceneScale}, Case{3, "board_plain_3", kSceneScale}}) {
        // Chosen before Start, because picture and scale are checked as the opening game leaves
        // them.
        MultiplayerRoomWaiting::currentBoardSelected = c.board;
        Start("2p");
        EXPECT_EQ(gm()->sp->sprite, c.sprite);
        // The board's numbers, drawn over its snakes and ladders, follow the board.
        EXPECT_EQ(gm()->numbers->sprite, "board_numbers_" + std::to_string(c.board));
        EXPECT_GT(gm()->numbers->sortingOrder,
                  gm()->sNLControllers[0]->object().Get<engine::SpriteRenderer>()->sortingOrder);
        const engine::Vec3 scale = gm()->sp->object().localScale;
        EXPECT_FLOAT_EQ(scale.x, c.scale) << c.board;
        EXPECT_FLOAT_EQ(scale.y, c.scale) << c.board;
        EXPECT_FLOAT_EQ(scale.z, c.scale) << c.board;
    }
    // Neither the chosen board nor the scene's builder belongs to this test's engine, so both are
    // put back by hand.
    MultiplayerRoomWaiting::currentBoardSelected = 0;
    engine::Engine::RegisterScene("Scene_GamePlay_AI", scenes::BuildSnlGameScene);
}

}  // namespace
