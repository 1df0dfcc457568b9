// The online chess match through its real scene, on virtual time: the local device against a raw client on an
// in-process hub that plays the other device call by call.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <tuple>

#include "platform/engine/Image.h"
#include "platform/render/Renderer.h"
#include "tests/online_chess/MatchFixture.h"
#include "tests/support/TempDir.h"

namespace {

using MultiPlayerChess::ClaimDrawCall;
using MultiPlayerChess::OfferDrawCall;
using MultiPlayerChess::ResignCall;
using MultiPlayerChess::TimeoutCall;

constexpr const char* kFoolsMate = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

class ChessMatchTest : public MatchFixture {};

struct FoolsMateCase {
    bool localIsWhite;
    int64_t coinsAfter;  // the stake taken on both; twice the stake only on the winner's (Black's) device
};

class FoolsMateTest : public MatchFixture, public ::testing::WithParamInterface<FoolsMateCase> {};

TEST_P(FoolsMateTest, BlackWinsAndOnlyBlacksDeviceIsPaid) {
    const FoolsMateCase c = GetParam();
    StartMatch(c.localIsWhite);
    EXPECT_EQ(Coins(), kStartCoins - kStake);
    EXPECT_EQ(ledger->Balance("Ann"), kStartCoins - kStake) << "the server took both stakes";
    if (c.localIsWhite) {
        EXPECT_EQ(Message(), "You have to Drag to play the first move");
        Drag("f2", "f3");
        PeerMove("e7e5");
        Drag("g2", "g4");
        PeerMove("d8h4");
    } else {
        EXPECT_EQ(Message(), "White has to Drag to play the first move");
        PeerMove("f2f3");
        Drag("e7", "e5");
        PeerMove("g2g4");
        Drag("d8", "h4");
    }
    e.RunFor(0.5);
    EXPECT_EQ(Fen(), kFoolsMate);
    EXPECT_EQ(Message(), "Black won by checkmate.");
    EXPECT_EQ(gm->CurrentState(), GameManager::State::EndOfGame);
    EXPECT_TRUE(view->victoryPanel->activeInHierarchy());
    EXPECT_EQ(view->winnerText->text, c.localIsWhite ? "Bob" : "Ann");
    EXPECT_EQ(view->textCoin->text, "+1000");
    EXPECT_EQ(view->vImg->sprite, "avatar_2");
    EXPECT_EQ(Coins(), c.coinsAfter);
    // The local moves went out with their squares; the board is locked now.
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 4);
    EXPECT_FALSE(Shown("ResignButton"));
    EXPECT_EQ(ledger->Balance(c.localIsWhite ? "Bob" : "Ann"), kStartCoins + kStake)
        << "the server paid Black";
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, FoolsMateTest,
    ::testing::Values(FoolsMateCase{true, MatchFixture::kStartCoins - MatchFixture::kStake},
                      FoolsMateCase{false, MatchFixture::kStartCoins + MatchFixture::kStake}));

TEST_F(ChessMatchTest, BlackSeesTheBoardTurnedAndWhiteMovesFirst) {
    StartMatch(false);
    EXPECT_EQ(gm->LocalPlayerColor(), Color::Black);
    // Black's back rank at the bottom, files mirrored: the king on the fourth column from the left.
    engine::Object* e8 = driver.Resolve("e8");
    const float square = view->BoardRect->size.x / 8;
    EXPECT_FLOAT_EQ(e8->localPosition.x, 3.5f * square);
    EXPECT_FLOAT_EQ(e8->localPosition.y, 0.5f * square);
    EXPECT_EQ(view->FileLabels[0]->text, "h");
    EXPECT_EQ(view->RankLabels[0]->text, "8");
    // Not Black's turn: a drag does nothing.
    Drag("e7", "e5");
    EXPECT_EQ(Fen(), MultiPlayerChess::Fen::k_StartPosition);
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 0);
}

// A slow device's scene comes up while White has started and moved already: those calls arrive before the
// scene's start step and must still meet a board that is set up, or Black can never answer.
TEST_F(ChessMatchTest, CallsBeforeTheStartStepArePlayedOnceTheBoardIsUp) {
    EnterRoom(false);
    e.LoadSceneNow("Chess_GP_Multiplayer");
    gm = e.FindFirst<GameManager>(true);
    view = e.FindFirst<ChessboardUI>(true);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(view, nullptr);
    PeerCall(MultiPlayerChess::StartGameCall{Color::White});
    PeerMove("e2e4");  // in the frame before the start step; the move's animation and ticks follow
    ASSERT_EQ(gm->LocalPlayerColor(), Color::Black);
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_TRUE(e.RunUntil([&] { return gm->CurrentState() == GameManager::State::Playing; }, 2));
    // Black's reply goes out.
    Drag("e7", "e5");
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 2);
    EXPECT_EQ(Fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
}

TEST_F(ChessMatchTest, DropOutsideTheBoardOrOnAnIllegalSquareIsNoMove) {
    StartMatch(true);
    Drag("e2", "BottomPlayer");  // below the board
    Drag("e2", "e5");            // three squares: illegal
    Drag("e2", "e2");            // put back
    EXPECT_EQ(Fen(), MultiPlayerChess::Fen::k_StartPosition);
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 0);
    // The piece is back on its square and can still be played.
    Drag("e2", "e4");
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 1);
    EXPECT_EQ(view->LastMoveTo->activeInHierarchy(), true);
}

TEST_F(ChessMatchTest, LiftedPieceMarksItsLegalTargets) {
    StartMatch(true);
    engine::Object* knight = nullptr;
    for (const auto& piece : view->PieceParent->children()) {
        if (piece->name() == "wn" && piece->activeSelf() &&
            piece->localPosition.x > view->BoardRect->size.x / 2) {
            knight = piece.get();  // the g1 knight
        }
    }
    ASSERT_NE(knight, nullptr);
    engine::Pointer p;
    view->OnStartMove(*knight, p);
    int marked = 0;
    for (const auto& marker : view->MarkerParent->children()) {
        marked += marker->activeSelf();
    }
    EXPECT_EQ(marked, 2);  // f3 and h3
}

// A peer's call refused by the server before it changes anything: off the board, no legal move, a promotion
// piece that does not fit, a move out of turn, a resignation or time-out for the other side, a claim nothing
// allows. The local device never hears them.
TEST_F(ChessMatchTest, BadCallsOfThePeerChangeNothing) {
    StartMatch(true);
    Drag("e2", "e4");
    const std::string afterE4 = Fen();
    const float blackTime = gm->GetClock().GetTime(Color::Black, client->ServerTime());
    struct Bad {
        std::string method;
        room::Value::Array args;
    };
    const std::vector<Bad> bad = {
        {"RpcMove",
         {room::Value(std::uint8_t{0x08}), room::Value(std::uint8_t{0x28}), room::Value(std::uint8_t{0})}},
        {"RpcMove",
         {room::Value(std::uint8_t{0x14}), room::Value(std::uint8_t{0x44}), room::Value(std::uint8_t{0})}},
        {"RpcMove",
         {room::Value(std::uint8_t{0x14}), room::Value(std::uint8_t{0x34}), room::Value(std::uint8_t{7})}},
        {"RpcMove",
         {room::Value(std::uint8_t{0x64}), room::Value(std::uint8_t{0x54}), room::Value(std::uint8_t{0})}},
        {"RpcMove",
         {room::Value(std::uint8_t{0x14}), room::Value(std::uint8_t{0x34}), room::Value(std::uint8_t{4})}},
        {"RpcResign", {room::Value(std::int32_t{16})}},
        {"RpcTimeout", {room::Value(std::int32_t{16})}},
        {"RpcClaimDraw", {}},
    };
    for (const Bad& b : bad) {
        PeerRaw(b.method, b.args);
        Settle();
        EXPECT_EQ(Fen(), afterE4) << b.method;
        EXPECT_EQ(gm->CurrentState(), GameManager::State::Playing) << b.method;
    }
    EXPECT_EQ(PeerReceivedCount("RpcMoveRefused"), 5) << "the peer is told of each refused move";
    EXPECT_EQ(PeerReceivedCount("RpcGameOver"), 0);
    // Black's clock ran on through all of it: nothing was confirmed.
    EXPECT_LT(gm->GetClock().GetTime(Color::Black, client->ServerTime()), blackTime);
    PeerMove("e7e5");
    EXPECT_EQ(gm->GetClock().CurrentPlayer(), Color::White);
}

TEST_F(ChessMatchTest, OnlyTheFirstOfTwoResignationsCounts) {
    StartMatch(true);
    Drag("e2", "e4");
    PeerMove("e7e5");
    // The peer resigns first; the local resignation follows in the same frame, behind it on the server.
    PeerCall(ResignCall{Color::Black});
    view->ResignButton_Click();
    Settle();
    EXPECT_EQ(Message(), "White won by resignation.");
    EXPECT_EQ(Coins(), kStartCoins + kStake);
    EXPECT_EQ(PeerReceivedCount("RpcGameOver"), 1) << "the server decided once";
}

// The loser's resignation or time-out reaching the server right behind the mating move: the mate counts.
class MateFirstTest : public MatchFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(MateFirstTest, CheckmateBeatsAGameEndInTheSameTick) {
    StartMatch(false);
    PeerMove("f2f3");
    Drag("e7", "e5");
    PeerMove("g2g4");
    std::string error;
    ASSERT_TRUE(driver.Drag("d8", "h4", error)) << error;
    if (GetParam() == "resign") {
        PeerCall(ResignCall{Color::White});
    } else {
        PeerCall(TimeoutCall{Color::White});
    }
    Settle();
    EXPECT_EQ(Message(), "Black won by checkmate.");
    EXPECT_EQ(Coins(), kStartCoins + kStake);
}

INSTANTIATE_TEST_SUITE_P(ResignOrTimeOut, MateFirstTest, ::testing::Values("resign", "timeout"));

TEST_F(ChessMatchTest, DrawByAgreementGivesTheStakeBack) {
    StartMatch(true);
    Drag("e2", "e4");
    EXPECT_TRUE(Shown("OfferDrawButton"));
    EXPECT_TRUE(Shown("ResignButton"));
    PeerCall(OfferDrawCall{});
    Settle();
    EXPECT_TRUE(Shown("AcceptDrawButton"));
    EXPECT_FALSE(Shown("OfferDrawButton"));
    ASSERT_TRUE(Tap("AcceptDrawButton"));
    Settle();
    EXPECT_EQ(Message(), "Draw.");
    EXPECT_EQ(view->textCoin->text, "Draw");
    EXPECT_EQ(view->winnerText->text, "Draw");
    EXPECT_EQ(Coins(), kStartCoins);
    EXPECT_EQ(ledger->Balance("Bob"), kStartCoins) << "the server gave both stakes back";
}

TEST_F(ChessMatchTest, OwnOfferStandsUntilItsMakerMovesAgain) {
    StartMatch(true);
    Drag("e2", "e4");
    Tap("OfferDrawButton");
    Settle();
    EXPECT_EQ(PeerReceivedCount("RpcOfferDraw"), 1);
    // The peer moves, then accepts: the offer stood.
    PeerMove("e7e5");
    PeerCall(ClaimDrawCall{});
    Settle();
    EXPECT_EQ(Message(), "Draw.");
}

TEST_F(ChessMatchTest, AcceptanceAfterTheOfferersNextMoveIsRefused) {
    StartMatch(true);
    Drag("e2", "e4");
    Tap("OfferDrawButton");
    PeerMove("e7e5");
    Drag("d2", "d4");  // the offer ends with this move
    PeerCall(ClaimDrawCall{});
    Settle();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::Playing);
    EXPECT_EQ(PeerReceivedCount("RpcGameOver"), 0);
}

TEST_F(ChessMatchTest, ThreefoldRepetitionIsClaimedWithTheButton) {
    StartMatch(true);
    const std::vector<std::pair<std::string, std::string>> white = {
        {"g1", "f3"}, {"f3", "g1"}, {"g1", "f3"}, {"f3", "g1"}, {"g1", "f3"}};
    const std::vector<std::string> black = {"g8f6", "f6g8", "g8f6", "f6g8"};
    for (size_t k = 0; k < white.size(); ++k) {
        EXPECT_FALSE(Shown("ClaimDrawButton")) << k;
        Drag(white[k].first, white[k].second);
        if (k < black.size()) {
            PeerMove(black[k]);
        }
    }
    // After Nf3 for the third time the position has come up three times.
    EXPECT_TRUE(Shown("ClaimDrawButton"));
    ASSERT_TRUE(Tap("ClaimDrawButton"));
    Settle();
    EXPECT_EQ(Message(), "Draw.");
    EXPECT_EQ(Coins(), kStartCoins);
}

TEST_F(ChessMatchTest, PromotionWaitsForTheChoiceAndSendsIt) {
    StartMatch(true);
    const std::vector<std::pair<std::string, std::string>> white = {
        {"a2", "a4"}, {"a4", "b5"}, {"b5", "a6"}, {"a6", "b7"}};
    const std::vector<std::string> black = {"b7b5", "a7a6", "c8b7", "b8c6"};
    for (size_t k = 0; k < white.size(); ++k) {
        Drag(white[k].first, white[k].second);
        PeerMove(black[k]);
    }
    Drag("b7", "a8");
    EXPECT_TRUE(Shown("PromotionUI"));
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 8);  // nothing sent while the choice is open
    ASSERT_TRUE(Tap("PromoteKnight"));
    Settle();
    EXPECT_FALSE(Shown("PromotionUI"));
    EXPECT_EQ(Fen().substr(0, 8), "N2qkbnr/");
    ASSERT_EQ(PeerReceivedCount("RpcMove"), 9);  // its own four echoed, and five local moves
    const Received& last = peerReceived.back();
    EXPECT_EQ(last.args.at(2).AsInt(), static_cast<int>(Piece::Knight));
}

TEST_F(ChessMatchTest, OwnFlagFallsAndBlackWinsOnTime) {
    GameManager::s_StartClockTime = 3;
    StartMatch(true);
    Drag("e2", "e4");  // White's first move costs nothing
    PeerMove("e7e5");
    e.RunFor(4);
    EXPECT_EQ(PeerReceivedCount("RpcGameOver"), 1) << "the server's clock decided";
    EXPECT_EQ(Message(), "Black won on time.");
    EXPECT_EQ(Coins(), kStartCoins - kStake);
    // No move after the end.
    Drag("d2", "d4");
    EXPECT_EQ(PeerReceivedCount("RpcMove"), 2);
}

TEST_F(ChessMatchTest, AMoveAfterTheFlagIsRefusedByTheServer) {
    GameManager::s_StartClockTime = 3;
    StartMatch(true);
    Drag("e2", "e4");
    const std::string afterE4 = Fen();
    e.RunFor(3.5);  // Black's flag falls on the server's clock; the peer, a raw client, moves anyway
    PeerMove("e7e5");
    EXPECT_EQ(Fen(), afterE4);
    EXPECT_EQ(PeerReceivedCount("RpcMoveRefused"), 1);
    EXPECT_EQ(Message(), "White won on time.");
    EXPECT_EQ(Coins(), kStartCoins + kStake);
}

TEST_F(ChessMatchTest, AGameTheServerCannotOpenDoesNotStartAndTakesNothing) {
    EnterRoom(true);
    ledger->SetBalance("Bob", kStake - 1);
    std::string error;
    ASSERT_TRUE(driver.Load("Chess_GP_Multiplayer", error)) << error;
    gm = e.FindFirst<GameManager>(true);
    view = e.FindFirst<ChessboardUI>(true);
    e.RunFor(0.5);
    EXPECT_EQ(Message(), "The game cannot start: Bob has too few coins for the stake of 500.");
    EXPECT_EQ(Coins(), kStartCoins);
    EXPECT_EQ(ledger->Balance("Ann"), kStartCoins);
    EXPECT_EQ(PeerReceivedCount("RpcGameRefused"), 1);
    e.RunFor(GameManager::kLeaveDelaySeconds + 0.5);
    EXPECT_EQ(e.sceneName(), "MenuScene");
}

TEST_F(ChessMatchTest, AMoveTheServerRefusesGoesBackAndThePlayerMovesAgain) {
    StartMatch(true);
    Drag("e2", "e4");
    PeerMove("e7e5");
    const std::string before = Fen();
    // A copy of White's last move, which the server refuses: it is Black's turn on the server.
    Drag("g1", "f3");
    client->Rpc(GameManager::kViewId, "RpcMove", room::RpcTarget::AllViaServer,
                {room::Value(0x76), room::Value(0x55), room::Value(0)});
    Settle();
    EXPECT_NE(Fen(), before) << "a refusal of a move the server played takes nothing back";
    PeerMove("b8c6");
    EXPECT_EQ(gm->CurrentState(), GameManager::State::Playing);
}

TEST_F(ChessMatchTest, TakingBackOwnLateMoveRestoresTheWholePosition) {
    StartMatch(true);
    Drag("e2", "e4");
    PeerMove("c7c5");
    const std::string before = Fen();
    Drag("g1", "f3");
    ASSERT_NE(Fen(), before);
    // What the controller does with an own move confirmed after the flag: the other device never played it.
    view->UndoLastMove();
    EXPECT_EQ(Fen(), before);  // side to move, en passant square and move number included
}

TEST_F(ChessMatchTest, WhitesFirstMoveCostsNoTime) {
    StartMatch(true);
    e.RunFor(2);
    Drag("e2", "e4");
    e.RunFor(2);
    const double now = client->ServerTime();
    EXPECT_FLOAT_EQ(gm->GetClock().GetTime(Color::White, now), 600.0f);
    EXPECT_LT(gm->GetClock().GetTime(Color::Black, now), 598.0f);
    EXPECT_EQ(view->TopTimeText->text,
              MultiPlayerChess::ChessboardUI::FormatTime(gm->GetClock().GetTime(Color::Black, now)));
}

TEST_F(ChessMatchTest, OpponentLeavingWinsTheGameForWhoStays) {
    StartMatch(false);
    PeerMove("e2e4");
    Drag("e7", "e5");
    peer->LeaveRoom(false);
    Settle();
    EXPECT_EQ(Message(), "Black won. White left the game.");
    EXPECT_EQ(Coins(), kStartCoins + kStake);
}

TEST_F(ChessMatchTest, LostConnectionShowsTheErrorAndReturnsToTheMenu) {
    StartMatch(true);
    Drag("e2", "e4");
    PeerMove("e7e5");
    hub.DropConnection(*client);
    e.RunFor(0.3);
    EXPECT_TRUE(engine::Log::Contains("Online chess: Connection error. Try again."));
    EXPECT_EQ(Message(), "Connection error. Try again.");
    e.RunFor(GameManager::kLeaveDelaySeconds + 0.5);
    EXPECT_EQ(e.sceneName(), "MenuScene");
    EXPECT_EQ(Coins(), kStartCoins - kStake);
}

TEST_F(ChessMatchTest, ADeviceOfflineAtTheEndSeesTheResultWhenItComesBack) {
    StartMatch(true, 20000);
    Drag("e2", "e4");
    PeerMove("e7e5");
    hub.DropConnection(*client);
    e.RunFor(0.05);
    PeerCall(ResignCall{Color::Black});  // decided while this device is away
    ASSERT_TRUE(e.RunUntil([&] { return gm->Result().has_value(); }, 10));
    EXPECT_TRUE(engine::Log::Contains("Online chess: Connection lost. Reconnecting..."));
    Settle();
    EXPECT_TRUE(engine::Log::Contains("Online chess: back in room k3x9_chess"));
    EXPECT_EQ(Message(), "White won by resignation.");
    EXPECT_EQ(gm->CurrentState(), GameManager::State::EndOfGame);
    EXPECT_EQ(view->textCoin->text, "+1000");
    EXPECT_EQ(Coins(), kStartCoins + kStake);
    EXPECT_EQ(ledger->Balance("Ann"), kStartCoins + kStake);
}

// ---- the view alone -----------------------------------------------------------------------------------

TEST_F(ChessMatchTest, OpponentsCastlingAnimatesOnlyTheKingAndNeverDrawsItTwice) {
    StartMatch(true);
    for (auto [w, b] : std::vector<std::pair<std::string, std::string>>{
             {"e2e4", "e7e5"}, {"g1f3", "g8f6"}, {"f1c4", "f8c5"}}) {
        Drag(w.substr(0, 2), w.substr(2, 2));
        PeerMove(b);
    }
    Drag("d2", "d3");
    PeerCall(MultiPlayerChess::MoveCall{0x04, 0x06, Piece::None});  // e8g8
    ASSERT_TRUE(e.RunUntil([&] { return view->IsAnimatingOpponentMove(); }, 2));
    e.RunFrames(2);
    EXPECT_EQ(view->Board().GetPiece(0x04).first, Piece::None);  // lifted off the engine
    EXPECT_EQ(view->Board().GetPiece(0x07).first, Piece::Rook);  // the rook waits in its corner
    int kings = 0;
    for (const auto& piece : view->PieceParent->children()) {
        kings += piece->name() == "bk" && piece->activeSelf();
    }
    EXPECT_EQ(kings, 1);
    Settle();
    EXPECT_EQ(Fen().substr(0, 8), "rnbq1rk1");
}

TEST_F(ChessMatchTest, CheckMarkerSitsOnTheCheckedKing) {
    StartMatch(true);
    Drag("e2", "e4");
    PeerMove("f7f5");
    EXPECT_FALSE(view->CheckIndicatorImage->activeSelf());
    Drag("d1", "h5");  // check
    const engine::Vec3 e8 = view->SquarePosition(0, 4);
    EXPECT_TRUE(view->CheckIndicatorImage->activeSelf());
    EXPECT_FLOAT_EQ(view->CheckIndicatorImage->localPosition.x, e8.x);
    EXPECT_FLOAT_EQ(view->CheckIndicatorImage->localPosition.y, e8.y);
    PeerMove("g7g6");
    EXPECT_FALSE(view->CheckIndicatorImage->activeSelf());
}

}  // namespace

namespace {

// Mid-game pictures of both orientations; BG_KEEP_SCREENSHOTS=1 keeps them (the path is printed).
class MatchScreenshotTest : public MatchFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MatchScreenshotTest, MidGamePictureIsDrawn) {
    const bool localIsWhite = GetParam();
    StartMatch(localIsWhite);
    const std::vector<std::string> moves = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5c6", "d7c6"};
    for (size_t k = 0; k < moves.size(); ++k) {
        const bool whiteMoves = k % 2 == 0;
        if (whiteMoves == localIsWhite) {
            Drag(moves[k].substr(0, 2), moves[k].substr(2, 2));
        } else {
            PeerMove(moves[k]);
        }
    }
    e.RunFor(3);
    testsupport::TempDir dir("chess-shots");
    if (std::getenv("BG_KEEP_SCREENSHOTS")) {
        dir.Keep();
        std::cout << "screenshots in " << dir.str() << "\n";
    }
    auto renderer = render::Renderer::CreateOffscreen(1080, 1920);
    harness::Driver shots(e, renderer.get());
    const std::string file = dir / (localIsWhite ? "white.png" : "black.png");
    std::string error;
    ASSERT_TRUE(shots.Screenshot(file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 20000u);
    // And the result over it, once the other side resigns.
    PeerCall(ResignCall{localIsWhite ? Color::Black : Color::White});
    Settle();
    ASSERT_TRUE(view->victoryPanel->activeInHierarchy());
    const std::string result = dir / (localIsWhite ? "white-result.png" : "black-result.png");
    ASSERT_TRUE(shots.Screenshot(result, error)) << error;
    EXPECT_NE(std::filesystem::file_size(result), std::filesystem::file_size(file));
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, MatchScreenshotTest, ::testing::Bool());

}  // namespace
