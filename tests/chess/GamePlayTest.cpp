// The chess game scene driven through taps on virtual time: set-up, selection, moves, refusals, check,
// game over in both modes, the computer's pause, undo, the clock and the buttons.
#include <gtest/gtest.h>

#include "chess/SFXController.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Image.h"
#include "platform/engine/SpriteRenderer.h"
#include "services/RandomName.h"
#include "tests/chess/ChessSceneFixture.h"
#include "tests/shell/CoinLedger.h"

namespace chess_test {
namespace {

using Chess::eState;
using Chess::eTeam;
using Chess::eType;

using GamePlayTest = ChessScene;

// Rows 0 and 1 belong to White, with names starting S_, and rows 6 and 7 to Black, with names
// starting R_. That makes 4 x 8 = 32 pieces. The picture name is the object name with chess_ in
// front, so the two must change together.
TEST_F(GamePlayTest, SetUpPlacesThePiecesAndResetsTheScreen) {
    StartGame(false);
    int pieces = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            Chess::Cell* c = Cell(row, column);
            EXPECT_EQ(c->y, row);
            EXPECT_EQ(c->x, column);
            EXPECT_FALSE(c->didMove);
            if (row <= 1 || row >= 6) {
                ++pieces;
                EXPECT_EQ(c->state, eState::SELECTABLE);
                std::string prefix = row <= 1 ? "S_" : "R_";
                EXPECT_EQ(c->object().name().substr(0, 2), prefix) << row << column;
                EXPECT_EQ(c->Picture(), "chess_" + c->object().name());
            } else {
                EXPECT_EQ(c->state, eState::FREE);
                EXPECT_EQ(c->team, eTeam::MID);
                EXPECT_EQ(c->ptype, eType::EMPTY);
                EXPECT_EQ(c->object().name(), "S_Free");
            }
        }
    }
    EXPECT_EQ(pieces, 32);
    EXPECT_EQ(Cell(0, 3)->object().name(), "S_Queen");
    EXPECT_EQ(Cell(7, 4)->object().name(), "R_King");
    EXPECT_EQ(Text("timeText"), "00:00");
    EXPECT_FALSE(Shown("ParentPanel"));
    // DisableClick is the shield over the board while input is blocked. It starts hidden because
    // White, the player, moves first.
    EXPECT_FALSE(Shown("DisableClick"));
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::WHITE);
    EXPECT_FALSE(Chess::Board::isTurnchanged);
}

// The cell's team at the time of the pType call decides the picture and the name of the piece
// object. Code that places a piece therefore sets the team first and the type second, as the
// fixture's Put does.
TEST_F(GamePlayTest, PTypeOnACellWithoutTeamDrawsTheWhitePiece) {
    StartGame(true);
    Chess::Cell* c = Cell(3, 3);
    ASSERT_EQ(c->team, eTeam::MID);
    c->pType(eType::KNIGHT);
    EXPECT_EQ(c->object().name(), "S_Knight");
    EXPECT_EQ(c->Picture(), "chess_S_Knight");
    EXPECT_EQ(c->currentPieceObject->name(), "Green_Knight");
    c->team = eTeam::BLACK;
    c->pType(eType::KNIGHT);
    EXPECT_EQ(c->object().name(), "R_Knight");
    EXPECT_EQ(c->currentPieceObject->name(), "Red_Knight");
}

// Squares of a path as (row, column) pairs, in list order.
std::vector<std::pair<int, int>> Squares(const std::vector<Chess::Cell*>& path) {
    std::vector<std::pair<int, int>> out;
    for (Chess::Cell* c : path)
        out.push_back({c->y, c->x});
    return out;
}

// The paths are compared as whole vectors, so the order of the squares is checked along with their
// number. A change to the direction order in the path methods fails here even if the same squares
// are found.
TEST_F(GamePlayTest, LiveBoardPaths) {
    StartGame(true);
    using P = std::vector<std::pair<int, int>>;
    // White pawn on its start row: blocked in front, then free.
    Put(2, 4, eTeam::BLACK, eType::KNIGHT);
    // The knight on (2,4) blocks the single step and the double step behind it, and a pawn cannot
    // capture straight ahead, so the path is empty.
    EXPECT_EQ(Squares(board().PawnPath(Cell(1, 4))), P({}));
    Put(2, 4, eTeam::MID, eType::EMPTY);
    // Put marks its square SELECTABLE even when it empties it, so FREE is restored by hand to
    // match a plain field.
    Cell(2, 4)->state = eState::FREE;
    EXPECT_EQ(Squares(board().PawnPath(Cell(1, 4))), P({{2, 4}, {3, 4}}));

    ClearBoard();
    // Edge pawns capture only inwards.
    Put(3, 0, eTeam::WHITE, eType::PAWN);
    Put(4, 1, eTeam::BLACK, eType::PAWN);
    Put(4, 0, eTeam::BLACK, eType::PAWN);
    // Row 3 is not the pawn's start row and (4,0) is occupied, so the capture on (4,1) is all that
    // remains. The missing column on the other side must not be read or wrapped round to column 7.
    EXPECT_EQ(Squares(board().PawnPath(Cell(3, 0))), P({{4, 1}}));
    Put(3, 7, eTeam::WHITE, eType::PAWN);
    Put(4, 6, eTeam::BLACK, eType::PAWN);
    Put(4, 7, eTeam::BLACK, eType::PAWN);
    EXPECT_EQ(Squares(board().PawnPath(Cell(3, 7))), P({{4, 6}}));
    // A black pawn goes down and captures diagonally down.
    Put(5, 3, eTeam::BLACK, eType::PAWN);
    Put(4, 4, eTeam::WHITE, eType::BISHOP);
    // From (5,3) the black pawn gets one step down, since only row 6 would give it two. The plain
    // step is listed before the capture.
    EXPECT_EQ(Squares(board().PawnPath(Cell(5, 3))), P({{4, 3}, {4, 4}}));
    // A pawn without a team goes nowhere.
    Cell(5, 3)->team = eTeam::MID;
    // The team gives a pawn its direction, so with MID there is no path to compute and the result
    // is an empty list.
    EXPECT_TRUE(board().PawnPath(Cell(5, 3)).empty());

    ClearBoard();
    Put(0, 0, eTeam::WHITE, eType::ROOK);
    P rook;
    // From the corner the rook's list runs up the column first, seven squares, and then along the
    // row, seven more.
    for (int r = 1; r <= 7; ++r)
        rook.push_back({r, 0});
    for (int c = 1; c <= 7; ++c)
        rook.push_back({0, c});
    EXPECT_EQ(Squares(board().RookPath(Cell(0, 0))), rook);
    // Knight order, clipped by the edge and by an own piece.
    Put(0, 0, eTeam::MID, eType::EMPTY);
    Put(3, 3, eTeam::WHITE, eType::KNIGHT);
    Put(5, 4, eTeam::WHITE, eType::PAWN);
    // Of the eight jumps from (3,3), the one to (5,4) lands on the white pawn and is dropped,
    // which leaves these seven.
    EXPECT_EQ(Squares(board().KnightPath(Cell(3, 3))),
              P({{5, 2}, {1, 2}, {1, 4}, {4, 1}, {2, 1}, {4, 5}, {2, 5}}));
}

// Castling squares are appended after the king's ordinary steps, column 2 before column 6, so they
// can be read from the end of the list. The didMove flags of the king's and the rook's squares
// decide whether they are offered.
TEST_F(GamePlayTest, KingPathOffersCastlingOnlyWithUnmovedRooks) {
    StartGame(true);
    // The squares between king and rooks are emptied so that nothing but the didMove flags can
    // withhold castling.
    for (int c : {1, 2, 3, 5, 6})
        Put(0, c, eTeam::MID, eType::EMPTY);
    auto path = Squares(board().KingPath(Cell(0, 4)));
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[path.size() - 2], std::make_pair(0, 2));
    EXPECT_EQ(path.back(), std::make_pair(0, 6));
    // The rook in column 7 goes away and comes back: its square now counts as moved.
    Cell(0, 7)->didMove = true;
    // Squares copies coordinates out of the path, so the path has to be computed again after a
    // flag changes. With the king side gone, (0,2) becomes the last entry.
    path = Squares(board().KingPath(Cell(0, 4)));
    EXPECT_EQ(path.back(), std::make_pair(0, 2));
    EXPECT_EQ(std::count(path.begin(), path.end(), std::make_pair(0, 6)), 0);
    // A king whose square has seen a move castles no more.
    Cell(0, 4)->didMove = true;
    path = Squares(board().KingPath(Cell(0, 4)));
    EXPECT_EQ(std::count(path.begin(), path.end(), std::make_pair(0, 2)), 0);
}

// KingPath offers both castlings although the king is in check. Whether the king would stand
// attacked is tested when the target is tapped, and only for the square it ends on.
TEST_F(GamePlayTest, CastlingIsOfferedInCheckAndRefusedOnlyOnAnAttackedSquare) {
    StartGame(true);
    ClearBoard();
    Put(0, 4, eTeam::WHITE, eType::KING);
    Put(0, 7, eTeam::WHITE, eType::ROOK);
    Put(0, 0, eTeam::WHITE, eType::ROOK);
    Put(7, 4, eTeam::BLACK, eType::ROOK);  // gives check along column 4
    Put(7, 2, eTeam::BLACK, eType::ROOK);  // guards column 2
    Put(7, 7, eTeam::BLACK, eType::KING);
    // ClearBoard reset didMove on the whole board, so both rooks count as unmoved and both targets
    // are marked.
    TapSquare(0, 4);
    EXPECT_EQ(Cell(0, 6)->state, eState::TARGET);
    EXPECT_EQ(Cell(0, 2)->state, eState::TARGET);
    // Queen side: the king would stand attacked on column 2.
    TapSquare(0, 2);
    EXPECT_EQ(Text("checkedTxt"), "King would be in Check");
    EXPECT_EQ(Cell(0, 4)->ptype, eType::KING);
    // A refusal keeps the selection and its targets, so the next tap can choose the other castling
    // without selecting the king again.
    EXPECT_EQ(flow().selected, Cell(0, 4));
    // King side, out of check although the king passes nothing safe-tested: allowed.
    TapSquare(0, 6);
    // This is twice the wait that Play gives a move, so that both the king and the rook have
    // reached their squares before the cells are read.
    engine->RunFor(1.2);
    EXPECT_EQ(Cell(0, 6)->ptype, eType::KING);
    EXPECT_EQ(Cell(0, 5)->ptype, eType::ROOK);
    EXPECT_EQ(Cell(0, 7)->ptype, eType::EMPTY);
    EXPECT_EQ(Cell(0, 4)->ptype, eType::EMPTY);
    EXPECT_TRUE(Cell(0, 5)->didMove);
    // One move: the turn passed once.
    EXPECT_EQ(flow().Moves.size(), 1u);
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::BLACK);
    EXPECT_TRUE(Chess::Board::isTurnchanged);
    // In a two-player game Black is also moved by taps, so the shield goes away after the move.
    // Against the computer it stays up until the answer is made.
    EXPECT_FALSE(Shown("DisableClick"));
}

// The king ends on the queen-side castling square with an unmoved rook in column 0, but it came
// from column 3. One column, 3 to 2, is a plain step; only the jump from column 4 may bring the
// rook along.
TEST_F(GamePlayTest, AKingSteppingFromColumnThreeToTwoMovesAlone) {
    StartGame(true);
    ClearBoard();
    Put(0, 3, eTeam::WHITE, eType::KING);
    Put(0, 0, eTeam::WHITE, eType::ROOK);
    Put(7, 7, eTeam::BLACK, eType::KING);
    Play(0, 3, 0, 2);
    EXPECT_EQ(Cell(0, 2)->ptype, eType::KING);
    EXPECT_EQ(Cell(0, 0)->ptype, eType::ROOK);
    EXPECT_EQ(Cell(0, 3)->ptype, eType::EMPTY);
}

// The pawn on (6,6) captures diagonally on the last row, so capture, promotion and the captured
// row all happen in one move, and a single undo has to reverse the three together.
TEST_F(GamePlayTest, PromotionOnTheLiveBoardAndTheCapturedRow) {
    StartGame(true);
    ClearBoard();
    Put(0, 4, eTeam::WHITE, eType::KING);
    Put(7, 0, eTeam::BLACK, eType::KING);
    Put(6, 6, eTeam::WHITE, eType::PAWN);
    Put(7, 7, eTeam::BLACK, eType::KNIGHT);
    TapSquare(6, 6);
    // A square holding an enemy piece is marked KILLABLE, while an empty reachable one is marked
    // TARGET. Both accept the second tap.
    EXPECT_EQ(Cell(7, 7)->state, eState::KILLABLE);
    TapSquare(7, 7);
    // During the animation the cells still show the position before the move.
    EXPECT_EQ(Cell(7, 7)->ptype, eType::KNIGHT);
    EXPECT_TRUE(Shown("DisableClick"));
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(7, 7)->ptype, eType::QUEEN);
    EXPECT_EQ(Cell(7, 7)->team, eTeam::WHITE);
    EXPECT_EQ(Cell(7, 7)->object().name(), "S_Queen");
    // The snapshot is built from the board object, found by name, and must agree with the cells. A
    // promotion that changed only the picture would show a pawn here.
    Chess::GameState snapshot = Chess::GamePlayManager::GetGameState(engine->Find("board"));
    EXPECT_EQ(snapshot.Pieces[7][7].ptype, eType::QUEEN);
    EXPECT_EQ(snapshot.Pieces[7][7].team, eTeam::WHITE);
    EXPECT_TRUE(snapshot.Pieces[6][6].Empty());
    // The counter and the slots are named after the colour of the captured piece: White took a
    // black knight, so the black row grows and the white one stays at 0.
    ASSERT_EQ(flow().blackCounter, 1);
    EXPECT_EQ(flow().blackPos[0]->Get<engine::Image>()->sprite, "chess_R_Knight");
    EXPECT_TRUE(flow().blackPos[0]->activeSelf());
    // Taken back, the queen is a pawn again and the knight returns.
    std::string error;
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(6, 6)->ptype, eType::PAWN);
    EXPECT_EQ(Cell(6, 6)->team, eTeam::WHITE);
    EXPECT_EQ(Cell(7, 7)->ptype, eType::KNIGHT);
    EXPECT_EQ(Cell(7, 7)->team, eTeam::BLACK);
    EXPECT_EQ(Cell(7, 7)->object().name(), "R_Knight");
    // The knight leaves the captured row with the undo.
    EXPECT_EQ(flow().blackCounter, 0);
    EXPECT_FALSE(flow().blackPos[0]->activeSelf());
    EXPECT_EQ(flow().whiteCounter, 0);
}

// Pointer events as the window delivers them: the press and release land on the cell's collider.
TEST_F(GamePlayTest, WindowPointerInputSelectsAndMoves) {
    StartGame(true);
    // Press and release use the screen point of the cell's centre, so the test goes through camera
    // and hit testing and not through the driver's lookup by name. The events are only queued; the
    // frame afterwards handles them.
    auto press = [&](int row, int column) {
        engine::Vec2 screen = engine->mainCamera()->WorldToScreen(Cell(row, column)->object().position());
        engine->input().PushPointer({engine::PointerEvent::Kind::Down, screen});
        engine->input().PushPointer({engine::PointerEvent::Kind::Up, screen});
        engine->RunFrames(1);
    };
    press(1, 3);
    EXPECT_EQ(flow().selected, Cell(1, 3));
    press(3, 3);
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(3, 3)->ptype, eType::PAWN);
    EXPECT_EQ(Cell(1, 3)->ptype, eType::EMPTY);
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::BLACK);
    // A square's dump shows the cell standing on it.
    nlohmann::json dump = harness::Driver::Dump(*engine->Find("33"));
    EXPECT_NE(dump.dump().find("\"cellName\":\"S_Pawn\""), std::string::npos) << dump.dump();
}

// A press that starts off the squares (on the frame, or beside the board) counts where it is released.
TEST_F(GamePlayTest, ReleaseOnASquareCountsWherePressStarted) {
    StartGame(true);
    engine::Camera* camera = engine->mainCamera();
    // The events are queued in the order a dragged finger gives them: down outside the squares, a
    // move onto the target, then up at the same point.
    auto pressAndRelease = [&](engine::Vec3 downAt, int row, int column) {
        engine->input().PushPointer({engine::PointerEvent::Kind::Down, camera->WorldToScreen(downAt)});
        engine::Vec2 up = camera->WorldToScreen(Cell(row, column)->object().position());
        engine->input().PushPointer({engine::PointerEvent::Kind::Move, up});
        engine->input().PushPointer({engine::PointerEvent::Kind::Up, up});
        engine->RunFrames(1);
    };
    engine::Vec3 corner = Cell(0, 0)->object().position();
    // On the frame below the first rank, then beside the a-file.
    pressAndRelease(corner + engine::Vec3{0, -0.6f, 0}, 1, 3);
    EXPECT_EQ(flow().selected, Cell(1, 3));
    // With the pawn already selected by the first gesture, the release on (3,3) counts as the
    // second tap and makes the move.
    pressAndRelease(corner + engine::Vec3{-0.62f, 2.0f, 0}, 3, 3);
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(3, 3)->ptype, eType::PAWN);
    EXPECT_EQ(Cell(1, 3)->ptype, eType::EMPTY);
}

// CellMask shows a reachable square and FrameMask the selected piece. Both are checked along with
// the cell state, since the marks and the state have to change together.
TEST_F(GamePlayTest, SelectionMovesAndClears) {
    StartGame(false);
    TapSquare(1, 4);
    EXPECT_EQ(flow().selected, Cell(1, 4));
    EXPECT_EQ(Cell(2, 4)->state, eState::TARGET);
    EXPECT_TRUE(Cell(2, 4)->object().Child("CellMask")->Get<engine::SpriteRenderer>()->enabled());
    EXPECT_TRUE(Cell(1, 4)->object().Child("FrameMask")->Get<engine::SpriteRenderer>()->enabled());
    // Another own piece takes the selection and its marks.
    TapSquare(0, 6);
    EXPECT_EQ(flow().selected, Cell(0, 6));
    // The knight on (0,6) cannot reach (2,4), so a TARGET left there could only come from the
    // earlier pawn selection.
    EXPECT_EQ(Cell(2, 4)->state, eState::FREE);
    EXPECT_FALSE(Cell(2, 4)->object().Child("CellMask")->Get<engine::SpriteRenderer>()->enabled());
    EXPECT_FALSE(Cell(1, 4)->object().Child("FrameMask")->Get<engine::SpriteRenderer>()->enabled());
    EXPECT_EQ(Cell(2, 5)->state, eState::TARGET);
    // A black piece outside the path does nothing against the computer.
    TapSquare(6, 0);
    EXPECT_EQ(flow().selected, Cell(0, 6));
    EXPECT_EQ(Cell(2, 5)->state, eState::TARGET);
    // An empty square outside the path clears the selection.
    TapSquare(4, 0);
    // Clearing the selection also frees its targets and records no move, so it is still White's
    // turn.
    EXPECT_EQ(flow().selected, nullptr);
    EXPECT_EQ(Cell(2, 5)->state, eState::FREE);
    EXPECT_EQ(flow().Moves.size(), 0u);
}

// The bishop shields its king from the rook in column 4. The path does not know about the pin, so
// (2,5) is still marked TARGET, and the move is refused only at the second tap.
TEST_F(GamePlayTest, MoveThatLeavesTheKingAttackedIsRefused) {
    StartGame(true);
    ClearBoard();
    Put(0, 4, eTeam::WHITE, eType::KING);
    Put(1, 4, eTeam::WHITE, eType::BISHOP);  // pinned
    Put(7, 4, eTeam::BLACK, eType::ROOK);
    Put(7, 0, eTeam::BLACK, eType::KING);
    TapSquare(1, 4);
    TapSquare(2, 5);
    EXPECT_EQ(Text("checkedTxt"), "King would be in Check");
    EXPECT_EQ(Chess::SFXController::audioSource->lastPlayed, "KingWouldCheck");
    // The refused move leaves selection, marks and move list as they were; only the text and the
    // sound tell the player.
    EXPECT_EQ(flow().selected, Cell(1, 4));
    EXPECT_EQ(Cell(2, 5)->state, eState::TARGET);
    EXPECT_EQ(Cell(1, 4)->ptype, eType::BISHOP);
    EXPECT_TRUE(flow().Moves.empty());
    // The notice clears itself after about half a second of virtual time.
    engine->RunFor(0.55);
    EXPECT_EQ(Text("checkedTxt"), "");
}

// From (0,3) the rook attacks the king on (7,3) along the empty column. The king has squares to go
// to, so this is check and not the end of the game.
TEST_F(GamePlayTest, CheckIsAnnouncedBySoundAndText) {
    StartGame(true);
    ClearBoard();
    Put(0, 4, eTeam::WHITE, eType::KING);
    Put(0, 0, eTeam::WHITE, eType::ROOK);
    Put(7, 3, eTeam::BLACK, eType::KING);
    Put(6, 7, eTeam::BLACK, eType::PAWN);
    TapSquare(0, 0);
    TapSquare(0, 3);
    // The move's animation takes 0.5 s, so at 0.52 s the check has just been announced and its
    // text still stands. After another 0.5 s it is gone.
    engine->RunFor(0.52);
    EXPECT_EQ(Text("checkedTxt"), "Check");
    EXPECT_EQ(Chess::SFXController::audioSource->lastPlayed, "Check");
    EXPECT_FALSE(flow().isEnd);
    engine->RunFor(0.5);
    EXPECT_EQ(Text("checkedTxt"), "");
}

TEST_F(GamePlayTest, WhitesMateInATwoPlayerGame) {
    StartGame(true);
    Play(1, 4, 3, 4);  // e4
    Play(6, 5, 5, 5);  // f6
    Play(0, 1, 2, 2);  // Nc3
    Play(6, 6, 4, 6);  // g5
    Play(0, 3, 4, 7);  // Qh5 mate
    EXPECT_TRUE(flow().isEnd);
    EXPECT_EQ(Chess::SFXController::audioSource->lastPlayed, "CheckMate");
    EXPECT_TRUE(Shown("VictoryPanel"));
    EXPECT_FALSE(Shown("victoryPanel2"));
    EXPECT_EQ(flow().WinnerObject->sprite, flow().WhiteKing);
    EXPECT_EQ(flow().WinnerText->sprite, flow().WhiteWon);
    EXPECT_EQ(Text("winnerCaption"), "White Won");
    EXPECT_EQ(Text("endReason"), "Checkmate");
    // The result panel covers the board, and presses that reach it after the end change nothing.
    std::string error;
    EXPECT_FALSE(driver->Tap("06", error));
    EXPECT_NE(error.find("covered by OverlayCanvas/ParentPanel"), std::string::npos) << error;
    Chess::Cell* before = flow().selected;
    PressSquare(6, 0);
    PressSquare(1, 0);
    EXPECT_EQ(flow().selected, before);
    EXPECT_EQ(Cell(2, 0)->state, eState::FREE);
}

// A position where White mates in one (Qb7 to a7 is covered by the king on b6): black king a8.
void MateInOnePosition(ChessScene& s) {
    // The queen reaches b7 over c6 and is protected there by the king. From b7 it attacks a7 and
    // b8 as well, so the black king can neither take it nor step away.
    s.ClearBoard();
    s.Put(5, 1, eTeam::WHITE, eType::KING);
    s.Put(4, 3, eTeam::WHITE, eType::QUEEN);
    s.Put(7, 0, eTeam::BLACK, eType::KING);
}

TEST_F(GamePlayTest, PlayerMatesTheComputerAndWinsTwiceTheStake) {
    // The stake, the two pictures and the name are statics handed over from the waiting room. They
    // are set before StartGame because loading the scene reads them and takes the stake.
    MultiPlayerChess::MultiplayerRoomWatingChess::Instance = {{100}};
    MultiPlayerChess::MultiplayerRoomWatingChess::selectAiSprite = {"avatar_5", "avatar_9"};
    MultiPlayerChess::MultiplayerRoomWatingChess::ainame = "Zara";
    auto ledger = std::make_unique<CoinLedger>();
    // The pointer to the booked rows is copied before the ledger is moved into the profile, so the
    // test can still read them afterwards.
    auto rows = ledger->rows;
    ShellState::Instance().profile.Open(std::move(ledger));
    // The balance is read after the ledger is opened, so that later differences are measured
    // against the same account.
    int64_t before = ShellState::Instance().profile.GetCoins();
    StartGame(false);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before - 100);
    EXPECT_EQ(flow().p1->sprite, "avatar_5");
    EXPECT_EQ(flow().p2->sprite, "avatar_9");
    MateInOnePosition(*this);
    Play(4, 3, 6, 1);  // Qb7 mate
    EXPECT_TRUE(flow().isEnd);
    EXPECT_EQ(Chess::SFXController::audioSource->lastPlayed, "CheckMate");
    EXPECT_TRUE(Shown("victoryPanel2"));
    EXPECT_EQ(flow().WinnerText->sprite, flow().YouWon);
    EXPECT_EQ(flow().WinnerObject->sprite, flow().BlackKing);
    EXPECT_EQ(flow().victoy->sprite, "avatar_5");
    EXPECT_EQ(Text("winnerName"), "Zara");
    EXPECT_EQ(Text("coinTxt"), "+200");
    // The stake of 100 was taken at the start and 200 is paid out, so the player ends 100 above
    // the first balance: before - 100 + 200.
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before + 100);
    // The stake and the payout are booked on one match.
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].delta, -100);
    EXPECT_EQ((*rows)[0].reason, shell::CoinReason::Stake);
    EXPECT_EQ((*rows)[1].delta, 200);
    EXPECT_EQ((*rows)[1].reason, shell::CoinReason::Payout);
    EXPECT_FALSE((*rows)[0].match.empty());
    EXPECT_EQ((*rows)[1].match, (*rows)[0].match);
    // No computer move follows.
    engine->RunFor(4);
    EXPECT_EQ(flow().Moves.size(), 1u);
    // The next game is a match of its own.
    flow().NewGame();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[2].reason, shell::CoinReason::Stake);
    EXPECT_NE((*rows)[2].match, (*rows)[0].match);
}

// A draw uses VictoryPanel in both modes, also against the computer. The winner's name has to be
// empty and the picture must not be the player's win.
void ExpectDrawShown(ChessScene& s) {
    EXPECT_TRUE(s.flow().isEnd);
    EXPECT_TRUE(s.Shown("VictoryPanel"));
    EXPECT_FALSE(s.Shown("victoryPanel2"));
    EXPECT_EQ(s.Text("winnerCaption"), "Draw");
    EXPECT_EQ(s.Text("endReason"), "Stalemate");
    EXPECT_EQ(s.Text("winnerName"), "");
    EXPECT_NE(s.flow().WinnerText->sprite, s.flow().YouWon);
}

TEST_F(GamePlayTest, StalemateOfTheComputerIsADrawThatGivesTheStakeBack) {
    MultiPlayerChess::MultiplayerRoomWatingChess::Instance = {{100}};
    MultiPlayerChess::MultiplayerRoomWatingChess::selectAiSprite = {"avatar_5", "avatar_9"};
    int64_t before = ShellState::Instance().profile.GetCoins();
    StartGame(false);
    ASSERT_EQ(ShellState::Instance().profile.GetCoins(), before - 100);
    ClearBoard();
    Put(5, 1, eTeam::WHITE, eType::KING);
    Put(4, 2, eTeam::WHITE, eType::QUEEN);
    Put(7, 0, eTeam::BLACK, eType::KING);
    Play(4, 2, 6, 2);  // Qc7: Black has no move and is not in check
    // Having no move while not in check is what separates this end from a mate. The queen on c7
    // covers a7, b7 and b8 but not a8 itself.
    EXPECT_FALSE(Chess::GamePlayManager::IsChecked(board().Snapshot(), eTeam::BLACK));
    ExpectDrawShown(*this);
    // The 100 taken at the start comes back once, so the balance equals the first reading; a win
    // would leave it 100 higher.
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before);
    // No computer move follows.
    engine->RunFor(4);
    EXPECT_EQ(flow().Moves.size(), 1u);
}

TEST_F(GamePlayTest, KnownStalemateLineInATwoPlayerGameIsADraw) {
    StartGame(true);
    // 1.e3 a5 2.Qh5 Ra6 3.Qxa5 h5 4.h4 Rah6 5.Qxc7 f6 6.Qxd7+ Kf7 7.Qxb7 Qd3 8.Qxb8 Qh7 9.Qxc8 Kg6 10.Qe6
    const int line[][4] = {{1, 4, 2, 4}, {6, 0, 4, 0}, {0, 3, 4, 7}, {7, 0, 5, 0}, {4, 7, 4, 0},
                           {6, 7, 4, 7}, {1, 7, 3, 7}, {5, 0, 5, 7}, {4, 0, 6, 2}, {6, 5, 5, 5},
                           {6, 2, 6, 3}, {7, 4, 6, 5}, {6, 3, 6, 1}, {7, 3, 2, 3}, {6, 1, 7, 1},
                           {2, 3, 6, 7}, {7, 1, 7, 2}, {6, 5, 5, 6}, {7, 2, 5, 4}};
    size_t played = 0;
    for (const auto& m : line) {
        // The game must still be open before each of the 19 half-moves. An early end would
        // otherwise show up only as a puzzling refusal of the next move.
        ASSERT_FALSE(flow().isEnd) << "after " << played << " moves";
        Play(m[0], m[1], m[2], m[3]);
        // A refused move adds nothing to Moves, so raising the expected count by one per half-move
        // names the first move that did not go through.
        ASSERT_EQ(flow().Moves.size(), ++played) << "refused: " << m[0] << m[1] << m[2] << m[3];
    }
    ExpectDrawShown(*this);
    EXPECT_NE(Text("winnerCaption"), "White Won");
}

// The waiting room's second picture belongs to the computer and is the one shown when it wins. The
// player loses the stake and gets nothing back.
TEST_F(GamePlayTest, ComputerMatesThePlayer) {
    MultiPlayerChess::MultiplayerRoomWatingChess::Instance = {{50}};
    MultiPlayerChess::MultiplayerRoomWatingChess::selectAiSprite = {"avatar_2", "avatar_3"};
    int64_t before = ShellState::Instance().profile.GetCoins();
    StartGame(false);
    ClearBoard();
    // Black mates with the rook on row 0 after any White move: White's king is boxed in by its own pawns.
    Put(0, 6, eTeam::WHITE, eType::KING);
    Put(1, 5, eTeam::WHITE, eType::PAWN);
    Put(1, 6, eTeam::WHITE, eType::PAWN);
    Put(1, 7, eTeam::WHITE, eType::PAWN);
    Put(3, 3, eTeam::WHITE, eType::PAWN);
    Put(7, 7, eTeam::BLACK, eType::KING);
    Put(7, 0, eTeam::BLACK, eType::ROOK);
    Chess::AI_Script::Depth = 3;  // sees the king taken on its second move
    // The pawn step in column 3 does nothing for the king; it only passes the turn. The rook then
    // comes down column 0 to (0,0) and mates along the first row.
    Play(3, 3, 4, 3);
    // Five seconds cover the longest pause of three seconds, the choice and the animation. The
    // wait ends as soon as the game is over.
    ASSERT_TRUE(engine->RunUntil([&] { return flow().isEnd; }, 5));
    EXPECT_EQ(Cell(0, 0)->ptype, eType::ROOK);
    EXPECT_EQ(flow().WinnerText->sprite, flow().AiWon);
    EXPECT_EQ(flow().victoy->sprite, "avatar_3");
    const auto& names = RandomName::Instance->nameList;
    std::string name = Text("winnerName");
    auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << name;
    // The name comes from the shared list, but its last entry is not expected to be drawn.
    EXPECT_NE(at - names.begin(), static_cast<long>(names.size()) - 1);
    // The panel shows twice the stake, 2 x 50, as the winner's amount, while the player's own
    // balance stays 50 below the first reading.
    EXPECT_EQ(Text("coinTxt"), "+100");
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before - 50);
}

// The pause is drawn anew for each answer, so up to six rounds are played until both lengths have
// been seen. Every round moves the pawn of the next column, starting at column 0.
TEST_F(GamePlayTest, ComputerAnswersAfterTwoOrThreeWholeSeconds) {
    StartGame(false);
    std::set<int> pauses;
    for (int round = 0; round < 6 && pauses.size() < 2; ++round) {
        // Each round: a player move, then the time until the computer starts choosing.
        int fromRow = 1;
        int column = round;
        Play(fromRow, column, 2, column);
        ASSERT_TRUE(Chess::Board::isTurnchanged);
        ASSERT_TRUE(Shown("DisableClick"));
        // Play ran 0.6 s after the second tap and the animation needs 0.5 s of that, so it ended
        // 0.1 s before now.
        double ended = engine->Time() - 0.6 + 0.5;  // the move's animation ended 0.5 s after the second tap
        // aiTurn becomes 1 when the computer starts choosing and is back at 0 once the turn has
        // passed, so this moment marks the end of the pause.
        ASSERT_TRUE(engine->RunUntil([&] { return flow().aiTurn == 1; }, 5));
        double pause = engine->Time() - ended;
        EXPECT_TRUE(std::abs(pause - 2) < 0.1 || std::abs(pause - 3) < 0.1) << pause;
        // Frames make the measured time slightly uneven. Rounding turns a value such as 2.03 into
        // 2, so the set holds whole seconds only.
        pauses.insert(static_cast<int>(std::lround(pause)));
        ASSERT_TRUE(engine->RunUntil([&] { return !Chess::Board::isTurnchanged; }, 2));
        EXPECT_EQ(flow().aiTurn, 0);
        EXPECT_FALSE(Shown("DisableClick"));
    }
    EXPECT_EQ(pauses, (std::set<int>{2, 3}));
}

TEST_F(GamePlayTest, UndoAgainstTheComputerRestoresTheStart) {
    StartGame(false);
    // The snapshot is a copy taken before the first move, so later moves on the live board do not
    // alter it.
    Chess::GameState start = board().Snapshot();
    Play(1, 4, 3, 4);
    // Two recorded moves alone are not enough: the turn also has to be back with the player,
    // because Undo is refused while the computer is to move.
    ASSERT_TRUE(
        engine->RunUntil([&] { return flow().Moves.size() == 2 && !Chess::Board::isTurnchanged; }, 5));
    engine->RunFor(0.6);
    // Undo is refused while the computer is to move; here it is the player's turn.
    std::string error;
    // Against the computer one tap takes back two moves, the answer and the player's own, so that
    // the player is to move again.
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    Chess::GameState after = board().Snapshot();
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_TRUE(Chess::AI_Script::CellEqual(after.Pieces[r][c], start.Pieces[r][c])) << r << c;
            // Only the start rows are checked for didMove. A flag left there would keep castling
            // from being offered even though the pieces stand where they began.
            EXPECT_FALSE(Cell(r, c)->didMove && (r <= 1 || r >= 6)) << r << c;
            EXPECT_TRUE(Cell(r, c)->object().activeSelf());
        }
    }
    EXPECT_TRUE(flow().Moves.empty());
    EXPECT_FALSE(Chess::Board::isTurnchanged);
    EXPECT_FALSE(Shown("DisableClick"));
    // The player moves again and the computer answers again.
    Play(1, 3, 3, 3);
    ASSERT_TRUE(engine->RunUntil([&] { return flow().Moves.size() == 2; }, 5));
}

// With an empty move list there is nothing to take back, and the turn must not flip. The selection
// and its marks still go.
TEST_F(GamePlayTest, UndoWithoutMovesOnlyClearsTheSelection) {
    StartGame(true);
    TapSquare(1, 2);
    ASSERT_EQ(Cell(2, 2)->state, eState::TARGET);
    std::string error;
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    EXPECT_EQ(flow().selected, nullptr);
    EXPECT_EQ(Cell(2, 2)->state, eState::FREE);
    EXPECT_FALSE(Cell(1, 2)->object().Child("FrameMask")->Get<engine::SpriteRenderer>()->enabled());
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::WHITE);
}

TEST_F(GamePlayTest, UndoIsRefusedDuringTheComputersPause) {
    StartGame(false);
    Play(1, 4, 3, 4);
    ASSERT_TRUE(Chess::Board::isTurnchanged);
    std::string error;
    // The assertion only says that the tap reached the button. Play used 0.6 s and the pause lasts
    // at least two seconds, so the tap falls within it, and the game itself turns it down.
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    EXPECT_EQ(flow().Moves.size(), 1u);
    EXPECT_EQ(Cell(3, 4)->ptype, eType::PAWN);
}

// Castling is one entry in Moves, so one undo has to bring back the king and the rook.
TEST_F(GamePlayTest, UndoOfACastlingInATwoPlayerGame) {
    StartGame(true);
    for (int c : {5, 6})
        Put(0, c, eTeam::MID, eType::EMPTY);
    Play(0, 4, 0, 6);
    engine->RunFor(0.6);
    ASSERT_EQ(Cell(0, 5)->ptype, eType::ROOK);
    ASSERT_EQ(Chess::GamePlayManager::currentTeam, eTeam::BLACK);
    std::string error;
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(0, 4)->ptype, eType::KING);
    EXPECT_EQ(Cell(0, 7)->ptype, eType::ROOK);
    EXPECT_EQ(Cell(0, 7)->team, eTeam::WHITE);
    // The didMove flags have to be cleared along with the pieces. KingPath reads them, and with
    // either still set the last check would find no castling square.
    EXPECT_FALSE(Cell(0, 4)->didMove);
    EXPECT_FALSE(Cell(0, 7)->didMove);
    EXPECT_EQ(Cell(0, 5)->ptype, eType::EMPTY);
    EXPECT_EQ(Cell(0, 6)->ptype, eType::EMPTY);
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::WHITE);
    // Castling is offered again.
    TapSquare(0, 4);
    EXPECT_EQ(Cell(0, 6)->state, eState::TARGET);
}

TEST_F(GamePlayTest, UndoRestoresACapturedPiece) {
    StartGame(true);
    Play(1, 4, 3, 4);
    Play(6, 3, 4, 3);
    Play(3, 4, 4, 3);  // exd5
    Play(7, 3, 4, 3);  // Qxd5
    // The counters go by the colour taken: exd5 took a black pawn and Qxd5 the white pawn that had
    // captured it, so both rows hold one piece.
    ASSERT_EQ(flow().blackCounter, 1);
    ASSERT_EQ(flow().whiteCounter, 1);
    std::string error;
    // Each undo puts its taken piece back and takes it out of its row; the other row keeps its piece.
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    // In a two-player game an undo takes back one move. The first returns the white pawn to (4,3),
    // and the second replaces it with the black pawn that stood there before.
    EXPECT_EQ(Cell(4, 3)->team, eTeam::WHITE);
    EXPECT_EQ(flow().whiteCounter, 0);
    EXPECT_FALSE(flow().whitePos[0]->activeSelf());
    EXPECT_EQ(flow().blackCounter, 1);
    EXPECT_TRUE(flow().blackPos[0]->activeSelf());
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    EXPECT_EQ(Cell(4, 3)->team, eTeam::BLACK);
    EXPECT_EQ(Cell(4, 3)->ptype, eType::PAWN);
    EXPECT_EQ(Cell(3, 4)->team, eTeam::WHITE);
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::WHITE);
    EXPECT_EQ(flow().blackCounter, 0);
    EXPECT_FALSE(flow().blackPos[0]->activeSelf());
    // Captured again, the piece takes the first slot again.
    Play(3, 4, 4, 3);
    EXPECT_EQ(flow().blackCounter, 1);
    EXPECT_TRUE(flow().blackPos[0]->activeSelf());
}

TEST_F(GamePlayTest, ClockTexts) {
    StartGame(true);
    struct Case {
        double at;
        const char* text;
    };
    // The times are counted from the start of the test, so each step runs only the difference, for
    // example 10.05 - 9.05 = 1 s. The extra 0.05 keeps the reading clear of the second's edge.
    double now = 0;
    for (Case c : {Case{9.05, "00:09"}, Case{10.05, "00:10"}, Case{59.05, "00:59"}, Case{60.05, "01:00"},
                   Case{61.05, "01:01"}}) {
        engine->RunFor(c.at - now);
        now = c.at;
        EXPECT_EQ(Text("timeText"), c.text) << c.at;
    }
}

TEST_F(GamePlayTest, ClockStopsAtTheEnd) {
    StartGame(true);
    Play(1, 5, 2, 5);
    Play(6, 4, 4, 4);
    Play(1, 6, 3, 6);
    Play(7, 3, 3, 7);  // fool's mate
    ASSERT_TRUE(flow().isEnd);
    EXPECT_EQ(flow().WinnerText->sprite, flow().BlackWon);
    std::string shown = Text("timeText");
    // Three more seconds would change the text by three if the clock were still running, so an
    // equal text means it has stopped.
    engine->RunFor(3);
    EXPECT_EQ(Text("timeText"), shown);
}

TEST_F(GamePlayTest, SfxOffSilencesOnlyTheEffectsPlayer) {
    // The preference is set before the scene is loaded, so that the button already shows the off
    // picture when the game opens.
    engine::Preferences::SetString("Sfx", "Off");
    StartGame(true);
    engine::AudioSource* sfx = Chess::SFXController::audioSource;
    ASSERT_NE(sfx, nullptr);
    // Two sources are involved: the effects player, which the setting silences, and the game's own
    // audio for moves, which it does not. Both counts are kept so that one can be seen to grow
    // while the other stands still.
    int before = sfx->playCount;
    int moveSounds = flow().audio->playCount;
    Chess::SFXController::PlaySound("Click");
    TapSquare(1, 4);
    TapSquare(3, 4);
    EXPECT_EQ(flow().audio->lastPlayed, "walk");
    engine->RunFor(0.6);
    EXPECT_GT(flow().audio->playCount, moveSounds);
    EXPECT_EQ(sfx->playCount, before);
    EXPECT_EQ(flow().Music->sprite, flow().MusicOff);
    // Back on: the click plays on the effects player.
    engine::Preferences::SetString("Sfx", "On");
    Chess::SFXController::PlaySound("Click");
    // Sound names are mapped to clips, so the request Click is recorded as click_v1.
    EXPECT_EQ(sfx->lastPlayed, "click_v1");
    ASSERT_TRUE(sfx->isPlaying());
    // Off again: a sound still playing is not cut off.
    engine::Preferences::SetString("Sfx", "Off");
    Chess::SFXController::PlaySound("Check");
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_EQ(sfx->lastPlayed, "click_v1");
    // An unknown name only stops the source.
    engine::Preferences::SetString("Sfx", "On");
    Chess::SFXController::PlaySound("Nothing");
    // Only the one Click played while the setting was on has been counted. The unknown name stops
    // the current clip without starting another, so the count stays at before + 1.
    EXPECT_EQ(sfx->playCount, before + 1);
    EXPECT_FALSE(sfx->isPlaying());
}

// The panels are shown inside ParentPanel, and closing one hides the parent too, so checking the
// parent shows that the board is uncovered again.
TEST_F(GamePlayTest, ButtonsAndPanels) {
    StartGame(true);
    std::string error;
    ASSERT_TRUE(driver->Tap("Settings", error)) << error;
    EXPECT_TRUE(Shown("SettingPanel"));
    EXPECT_FALSE(Shown("ExitPanel"));
    ASSERT_TRUE(driver->Tap("SettingPanel/Music", error)) << error;
    // The Music button flips the stored Sfx value and swaps its own picture to match, so a second
    // tap has to restore both.
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(flow().Music->sprite, flow().MusicOff);
    ASSERT_TRUE(driver->Tap("SettingPanel/Music", error)) << error;
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "On");
    ASSERT_TRUE(driver->Tap("SettingPanel/RateUs", error)) << error;
    EXPECT_TRUE(engine::Log::Contains("Open URL: market://details?id="));
    ASSERT_TRUE(driver->Tap("SettingPanel/Cross", error)) << error;
    EXPECT_FALSE(Shown("ParentPanel"));
    ASSERT_TRUE(driver->Tap("Back", error)) << error;
    EXPECT_TRUE(Shown("ExitPanel"));
    ASSERT_TRUE(driver->Tap("ExitPanel/No", error)) << error;
    EXPECT_FALSE(Shown("ParentPanel"));
    ASSERT_TRUE(driver->Tap("Back", error)) << error;
    ASSERT_TRUE(driver->Tap("ExitPanel/Yes", error)) << error;
    // A scene change takes effect on a later frame, so one frame is run before the scene name is
    // read.
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "MenuScene");
}

// The last move's squares are marked, and so is a king in check; an undo moves the marks back.
TEST_F(GamePlayTest, LastMoveAndCheckAreMarked) {
    StartGame(true);
    // The marks start out hidden, so they are looked up with the search that also covers inactive
    // objects.
    engine::Object* from = engine->FindIncludingInactive("LastMoveFrom");
    engine::Object* to = engine->FindIncludingInactive("LastMoveTo");
    engine::Object* check = engine->FindIncludingInactive("CheckMark");
    ASSERT_TRUE(from && to && check);
    EXPECT_FALSE(from->activeSelf());
    // A mark counts as being on a cell only if it is active and within 1e-4 of the cell's position
    // in x and y; a hidden mark still holds a position.
    auto at = [](engine::Object* mark, Chess::Cell* cell) {
        engine::Vec3 a = mark->position(), b = cell->object().position();
        return mark->activeSelf() && std::abs(a.x - b.x) < 1e-4 && std::abs(a.y - b.y) < 1e-4;
    };
    Play(1, 4, 3, 4);  // e4
    EXPECT_TRUE(at(from, Cell(1, 4)));
    EXPECT_TRUE(at(to, Cell(3, 4)));
    EXPECT_FALSE(check->activeSelf());
    Play(6, 3, 4, 3);  // d5
    Play(3, 4, 4, 3);  // exd5
    Play(7, 3, 4, 3);  // Qxd5
    Play(0, 1, 2, 2);  // Nc3
    Play(4, 3, 3, 4);  // Qe5+
    // The pawn left (1,4) with the first move, so the queen on (3,4) looks straight down column 4
    // at the king.
    EXPECT_TRUE(at(check, Cell(0, 4))) << "White's king in check";
    EXPECT_TRUE(at(to, Cell(3, 4)));
    std::string error;
    ASSERT_TRUE(driver->Tap("Undo", error)) << error;
    engine->RunFor(0.6);
    EXPECT_FALSE(check->activeSelf());
    // With the queen's move taken back, the last move left in the list is the knight's from (0,1)
    // to (2,2), and the marks have to return to those squares.
    EXPECT_TRUE(at(from, Cell(0, 1)));
    EXPECT_TRUE(at(to, Cell(2, 2)));
}

TEST_F(GamePlayTest, MenuMidGameAsksFirst) {
    StartGame(false);
    Play(1, 4, 3, 4);
    ASSERT_TRUE(
        engine->RunUntil([&] { return flow().Moves.size() == 2 && !Chess::Board::isTurnchanged; }, 5));
    std::string error;
    ASSERT_TRUE(driver->Tap("MainMenu", error)) << error;
    EXPECT_EQ(Text("ConfirmPanel/Question"), "Leave this game for the menu?");
    // A frame is run while the question is still open, because a scene change already under way
    // would show only then.
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "GamePlay");
    ASSERT_TRUE(driver->Tap("ConfirmPanel/Yes", error)) << error;
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "GAMEMANAGER");
}

// No move has been made, so there is no game to lose and the button changes the scene without
// asking.
TEST_F(GamePlayTest, MainMenuGoesToTheOlderMenu) {
    StartGame(false);
    std::string error;
    ASSERT_TRUE(driver->Tap("MainMenu", error)) << error;
    engine->RunFrames(1);
    EXPECT_EQ(engine->sceneName(), "GAMEMANAGER");
}

TEST_F(GamePlayTest, NewGameBuildsAFreshBoard) {
    StartGame(true);
    Play(1, 4, 3, 4);
    Play(6, 3, 4, 3);
    Play(3, 4, 4, 3);
    ASSERT_EQ(flow().blackCounter, 1);
    // The old board is kept only to compare its address. It is gone after the restart, so the
    // pointer must not be used for anything else.
    engine::Object* oldBoard = flow().thisGame;
    std::string error;
    // Mid-game New Game asks first: No (or back) keeps the game, Yes starts the new one.
    ASSERT_TRUE(driver->Tap("NewGame", error)) << error;
    EXPECT_TRUE(Shown("ConfirmPanel"));
    EXPECT_EQ(Text("ConfirmPanel/Question"), "Start a new game?");
    ASSERT_TRUE(driver->Tap("ConfirmPanel/No", error)) << error;
    EXPECT_FALSE(Shown("ParentPanel"));
    EXPECT_EQ(flow().Moves.size(), 3u);
    ASSERT_TRUE(driver->Tap("NewGame", error)) << error;
    driver->Back();
    EXPECT_FALSE(Shown("ConfirmPanel")) << "back closes the question";
    EXPECT_EQ(flow().Moves.size(), 3u);
    ASSERT_TRUE(driver->Tap("NewGame", error)) << error;
    ASSERT_TRUE(driver->Tap("ConfirmPanel/Yes", error)) << error;
    // Two frames let the old board disappear and the new one build its cells. Otherwise the count
    // below could include cells of both boards and not just 64.
    engine->RunFrames(2);
    EXPECT_NE(flow().thisGame, oldBoard);
    EXPECT_EQ(Chess::Board::instance->object().name(), "board");
    EXPECT_EQ(engine->FindAll<Chess::Cell>().size(), 64u);
    EXPECT_EQ(Cell(1, 4)->ptype, eType::PAWN);
    EXPECT_EQ(Cell(4, 3)->ptype, eType::EMPTY);
    EXPECT_EQ(Chess::GamePlayManager::currentTeam, eTeam::WHITE);
    EXPECT_TRUE(flow().Moves.empty());
    EXPECT_EQ(flow().blackCounter, 0);
    EXPECT_FALSE(flow().blackPos[0]->activeSelf());
    EXPECT_EQ(Text("timeText"), "00:00");
    // A move on the new board shows that it takes taps and that the turn, the selection and the
    // move list all start afresh.
    Play(1, 4, 3, 4);
    EXPECT_EQ(Cell(3, 4)->ptype, eType::PAWN);
}

// The fixture has reset the waiting room, so no stake is known and the balance stays put. The
// player's picture then comes from the shell state.
TEST_F(GamePlayTest, NoWaitingRoomMeansNoStake) {
    int64_t before = ShellState::Instance().profile.GetCoins();
    ShellState::Instance().avatarMy = "avatar_7";
    StartGame(false);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before);
    EXPECT_EQ(flow().p1->sprite, "avatar_7");
    EXPECT_NE(flow().p2->sprite, "avatar_7");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
    // opponent gets some avatar picture, but not the player's.
    EXPECT_EQ(flow().p2->sprite.rfind("avatar_", 0), 0u);
}

// The waiting room offers a stake of 100, yet a two-player game ignores it and uses the two
// default pictures.
TEST_F(GamePlayTest, TwoPlayerGameShowsDefaultAvatarsAndTakesNoStake) {
    MultiPlayerChess::MultiplayerRoomWatingChess::Instance = {{100}};
    int64_t before = ShellState::Instance().profile.GetCoins();
    StartGame(true);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), before);
    EXPECT_EQ(flow().p1->sprite, "avatar_0");
    EXPECT_EQ(flow().p2->sprite, "avatar_1");
    // The turn marker follows the side to move.
    EXPECT_FLOAT_EQ(flow().p1->color.a, 1.f);
    EXPECT_FLOAT_EQ(flow().p2->color.a, 0.5f);
    Play(1, 4, 3, 4);
    EXPECT_FLOAT_EQ(flow().p1->color.a, 0.5f);
    EXPECT_FLOAT_EQ(flow().p2->color.a, 1.f);
}

}  // namespace
}  // namespace chess_test
