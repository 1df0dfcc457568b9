// The online chess table: its remote calls and the waiting room's event 10, accepted and refused, and round
// trips.
#include "online_chess/ChessRemoteCalls.h"

#include <gtest/gtest.h>

#include "rules/chess/Fen.h"
#include "platform/engine/Log.h"
#include "tests/online/RefusalCheck.h"

namespace MultiPlayerChess {
namespace {

using room::Value;

// Colours and pieces travel as plain integers, so the argument lists below need them as int. White
// is 16 and Black 32, as the expected refusals spell out.
constexpr int W = static_cast<int>(Color::White);
constexpr int B = static_cast<int>(Color::Black);
constexpr int kQueen = static_cast<int>(Piece::Queen);

// 0x88 squares (rank 0 is Black's back rank).
constexpr int Sq(int rank, int file) {
    // The rank sits in the high four bits and the file in the low four: e2 is rank 6, file 4, so
    // 16 * 6 + 4 = 100, and e4 is 68. A real square has neither bit of 0x88 set, which is why the
    // table below uses 8 (0x08), 120 (0x78) and 128 (0x80) as squares to refuse.
    return 16 * rank + file;
}

// The receiving device plays Black as actor 2; actor 1 is the master client, White, and on move unless a case
// says otherwise.
const ChessRoles kBlackWhiteToMove{{2, 1, 1}, Color::Black};
// The inner numbers are the receiving actor, the master client and the actor on move; the colour
// is the receiver's own.
const ChessRoles kBlackToMove{{2, 1, 2}, Color::Black};
const ChessRoles kWhiteReceives{{1, 1, 1}, Color::White};
// Actor 0 on move and no colour stand for a match that has not started: moves are refused because
// no turn is running, resignations because the colours are not given out.
const ChessRoles kBeforeStart{{2, 1, 0}, Color::None};

// Actor 0 serves as a call without a sender, which the draw claim case needs.
room::RpcInfo From(int actor) {
    room::RpcInfo info;
    info.sender.actorNumber = actor;
    info.sender.userId = "user" + std::to_string(actor);
    return info;
}

// Decodes by method name as the match controller's handlers would; the refusal, or "" when accepted.
std::string RefusalOf(const std::string& method, const Value::Array& args, int sender,
                      const ChessRoles& roles) {
    const room::RpcInfo info = From(sender);
    if (method == "RpcStartGame")
        return DecodeStartGame(args, info, roles).refusal();
    if (method == "RpcMove")
        return DecodeMove(args, info, roles).refusal();
    if (method == "RpcResign")
        return DecodeResign(args, info, roles).refusal();
    if (method == "RpcOfferDraw")
        return DecodeOfferDraw(args, info, roles).refusal();
    if (method == "RpcClaimDraw")
        return DecodeClaimDraw(args, info, roles).refusal();
    if (method == "RpcTimeout")
        return DecodeTimeout(args, info, roles).refusal();
    // The waiting room event takes another way in: its sender is part of the event instead of an
    // RpcInfo, and it gets only the actor numbers, not the receiver's colour.
    if (method == "event 10")
        return DecodePlayerShown({PlayerShown::kCode, args, sender}, roles.roles).refusal();
    // An empty string means accepted, so a mistyped method name would otherwise pass in a row that
    // expects no refusal.
    ADD_FAILURE() << "no decoder for " << method;
    return "";
}

struct Case {
    const char* what;
    const char* method;
    Value::Array args;
    int sender;
    ChessRoles roles;
    // Matching only a part lets a row pin the value or rule it is about without repeating the full
    // sentence.
    const char* refusal;  // nullptr: accepted; else a part of the reason
};

// Rows are decoded one by one and share no state. A call from the receiver itself is its own copy
// coming back, which explains why actor 2's move is accepted while actor 1 is on move: the relay
// returns it to its sender. No board is involved here, so the move rows test only shape, ranges,
// sender and turn; whether a move is legal is tested further down. Colour 48 is 16 + 32, both
// colour bits at once, and must not pass as either.
const Case kCases[] = {
    {"start", "RpcStartGame", {Value(W)}, 1, kBeforeStart, nullptr},
    {"start, the master's own copy", "RpcStartGame", {Value(W)}, 1, {{1, 1, 0}, Color::None}, nullptr},
    {"start giving the master Black",
     "RpcStartGame",
     {Value(B)},
     1,
     kBeforeStart,
     "value 1 (master client colour) is 32, not White (16)"},
    {"start with no colour", "RpcStartGame", {Value(0)}, 1, kBeforeStart, "is 0, not White (16)"},
    {"start from the other player",
     "RpcStartGame",
     {Value(W)},
     2,
     {{1, 1, 0}, Color::None},
     "only the master client (actor 1)"},
    {"start, colour as a float",
     "RpcStartGame",
     {Value(16.0)},
     1,
     kBeforeStart,
     "is float, expected an integer"},
    {"start without arguments", "RpcStartGame", {}, 1, kBeforeStart, "holds 0 values, expected 1"},

    {"move e2-e4", "RpcMove", {Value(Sq(6, 4)), Value(Sq(4, 4)), Value(0)}, 1, kBlackWhiteToMove, nullptr},
    {"own move coming back",
     "RpcMove",
     {Value(Sq(1, 4)), Value(Sq(3, 4)), Value(0)},
     2,
     kBlackWhiteToMove,
     nullptr},
    {"move out of turn",
     "RpcMove",
     {Value(Sq(1, 4)), Value(Sq(3, 4)), Value(0)},
     1,
     kBlackToMove,
     "only the player whose turn it is (actor 2)"},
    {"move by a third actor",
     "RpcMove",
     {Value(Sq(6, 4)), Value(Sq(4, 4)), Value(0)},
     3,
     kBlackWhiteToMove,
     "only the player whose turn it is"},
    {"move before the colours are out",
     "RpcMove",
     {Value(Sq(6, 4)), Value(Sq(4, 4)), Value(0)},
     1,
     kBeforeStart,
     "no turn is running"},
    {"move from the off-board half",
     "RpcMove",
     {Value(8), Value(Sq(4, 4)), Value(0)},
     1,
     kBlackWhiteToMove,
     "value 1 (start square) is 8, not a square of the 0x88 board"},
    {"move to 120",
     "RpcMove",
     {Value(Sq(6, 4)), Value(120), Value(0)},
     1,
     kBlackWhiteToMove,
     "value 2 (target square) is 120"},
    {"move to the invalid square",
     "RpcMove",
     {Value(Sq(6, 4)), Value(128), Value(0)},
     1,
     kBlackWhiteToMove,
     "value 2 (target square) is 128"},
    {"move from -1",
     "RpcMove",
     {Value(-1), Value(Sq(4, 4)), Value(0)},
     1,
     kBlackWhiteToMove,
     "value 1 (start square) is -1"},
    {"promotion to a queen on rank 0",
     "RpcMove",
     {Value(Sq(1, 0)), Value(Sq(0, 0)), Value(kQueen)},
     1,
     kBlackWhiteToMove,
     nullptr},
    {"promotion to a knight on rank 7",
     "RpcMove",
     {Value(Sq(6, 7)), Value(Sq(7, 7)), Value(3)},
     2,
     {{1, 1, 2}, Color::White},
     nullptr},
    {"promotion to a king",
     "RpcMove",
     {Value(Sq(1, 0)), Value(Sq(0, 0)), Value(4)},
     1,
     kBlackWhiteToMove,
     "value 3 (promotion piece) is 4, not None, Knight, Bishop, Rook or Queen"},
    {"promotion to a pawn",
     "RpcMove",
     {Value(Sq(1, 0)), Value(Sq(0, 0)), Value(1)},
     1,
     kBlackWhiteToMove,
     "value 3 (promotion piece) is 1"},
    {"promotion piece 8",
     "RpcMove",
     {Value(Sq(1, 0)), Value(Sq(0, 0)), Value(8)},
     1,
     kBlackWhiteToMove,
     "value 3 (promotion piece) is 8"},
    {"promotion in mid-board",
     "RpcMove",
     {Value(Sq(6, 4)), Value(Sq(4, 4)), Value(kQueen)},
     1,
     kBlackWhiteToMove,
     "not on the first or last rank"},
    {"move with two squares only",
     "RpcMove",
     {Value(Sq(6, 4)), Value(Sq(4, 4))},
     1,
     kBlackWhiteToMove,
     "holds 2 values, expected 3"},
    {"move with a square as text",
     "RpcMove",
     {Value("e2"), Value(Sq(4, 4)), Value(0)},
     1,
     kBlackWhiteToMove,
     "value 1 (start square) is string"},

    {"White resigns", "RpcResign", {Value(W)}, 1, kBlackWhiteToMove, nullptr},
    {"own resignation coming back", "RpcResign", {Value(B)}, 2, kBlackWhiteToMove, nullptr},
    {"resigning for the other side",
     "RpcResign",
     {Value(B)},
     1,
     kBlackWhiteToMove,
     "value 1 (colour) is 32, but the sender plays 16"},
    {"resigning for the other side, seen by White",
     "RpcResign",
     {Value(W)},
     2,
     kWhiteReceives,
     "value 1 (colour) is 16, but the sender plays 32"},
    {"resigning before the colours are out",
     "RpcResign",
     {Value(W)},
     1,
     kBeforeStart,
     "the colours are not given out yet"},
    {"resigning with no colour",
     "RpcResign",
     {Value(0)},
     1,
     kBlackWhiteToMove,
     "not White (16) or Black (32)"},

    {"draw offer", "RpcOfferDraw", {}, 1, kBlackWhiteToMove, nullptr},
    {"draw offer with an argument", "RpcOfferDraw", {Value(true)}, 1, kBlackWhiteToMove, "holds 1 value,"},
    {"draw claim", "RpcClaimDraw", {}, 2, kBlackWhiteToMove, nullptr},
    {"draw claim without a sender", "RpcClaimDraw", {}, 0, kBlackWhiteToMove, "no sending player"},

    {"Black out of time", "RpcTimeout", {Value(B)}, 2, kWhiteReceives, nullptr},
    {"time-out for the other side", "RpcTimeout", {Value(W)}, 2, kWhiteReceives, "but the sender plays 32"},
    {"time-out, colour 48",
     "RpcTimeout",
     {Value(48)},
     2,
     kWhiteReceives,
     "is 48, not White (16) or Black (32)"},

    {"waiting room avatar and name",
     "event 10",
     {Value(0), Value("avatar_2"), Value("Ann")},
     1,
     kBeforeStart,
     nullptr},
    {"waiting room, another's slot",
     "event 10",
     {Value(0), Value("avatar_2"), Value("Ann")},
     2,
     kBeforeStart,
     "value 1 (player index) is 0, but the sender's index is 1"},
    {"waiting room, no name",
     "event 10",
     {Value(0), Value("avatar_2")},
     1,
     kBeforeStart,
     "holds 2 values, expected 3"},
    {"waiting room, name as a number",
     "event 10",
     {Value(0), Value("avatar_2"), Value(7)},
     1,
     kBeforeStart,
     "value 3 (name) is integer, expected a string"},
};

TEST(ChessRemoteCalls, EachCallAcceptsItsArgumentsAndRefusesWrongShapesAndSenders) {
    for (const Case& c : kCases) {
        // The rows share one source line, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.what);
        // Cleared for each row, so that nothing logged by an earlier one is still held when this
        // one is checked.
        engine::Log::ClearMemory();
        const std::string refusal = RefusalOf(c.method, c.args, c.sender, c.roles);
        // Builds the start of the expected message: the row "move out of turn" gives "remote call
        // RpcMove from actor 1 refused: ". The method is wrapped in a std::string because
        // comparing two char pointers with == would compare addresses, not text.
        const std::string label =
            std::string(c.method) == "event 10" ? "room event 10" : std::string("remote call ") + c.method;
        onlinetest::ExpectRefusal(refusal, c.refusal,
                                  label + " from actor " + std::to_string(c.sender) + " refused: ");
    }
}

// Sends each call through Encode and its decoder, with a sender and roles for which it is allowed,
// since the decoders also check who is calling. Each ASSERT on the result comes before its fields
// are read, as a refused call has none to show.
TEST(ChessRemoteCalls, EncodedCallsDecodeToThemselves) {
    {
        // A start call needs no argument here: its default already carries White, the only colour
        // the decoder accepts for the master client.
        const auto d = DecodeStartGame(Encode(StartGameCall{}), From(1), kBeforeStart);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->masterClientColor, Color::White);
    }
    {
        const MoveCall m{static_cast<std::uint8_t>(Sq(1, 2)), static_cast<std::uint8_t>(Sq(0, 2)),
                         Piece::Rook};
        const Value::Array args = Encode(m);
        // Pins the encoded form itself: start 18, target 2 and rook 6, in that order. The round
        // trip alone would not notice if Encode and DecodeMove both changed the order, though a
        // device with the earlier order would then misread the move.
        EXPECT_EQ(args, (Value::Array{Value(Sq(1, 2)), Value(Sq(0, 2)), Value(6)}));
        const auto d = DecodeMove(args, From(1), kBlackWhiteToMove);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->startIdx, m.startIdx);
        EXPECT_EQ(d->targetIdx, m.targetIdx);
        EXPECT_EQ(d->promotionPiece, Piece::Rook);
    }
    {
        // Actor 2 plays Black when White receives, so the colour agrees with the sender; with
        // White here the call would be refused, as the table above shows.
        const auto d = DecodeResign(Encode(ResignCall{Color::Black}), From(2), kWhiteReceives);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->color, Color::Black);
    }
    // The two draw calls carry no values, so being accepted is all there is to compare.
    EXPECT_TRUE(DecodeOfferDraw(Encode(OfferDrawCall{}), From(1), kBlackWhiteToMove));
    EXPECT_TRUE(DecodeClaimDraw(Encode(ClaimDrawCall{}), From(1), kBlackWhiteToMove));
    {
        const auto d = DecodeTimeout(Encode(TimeoutCall{Color::White}), From(1), kBlackWhiteToMove);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->color, Color::White);
    }
    {
        // The index counts from 0 and actors from 1, so index 1 must come from actor 2; any other
        // sender would be refused for showing itself in a slot that is not its own.
        const PlayerShown m{1, "avatar_5", "Bob"};
        const auto d = DecodePlayerShown({m.kCode, Encode(m), 2}, kWhiteReceives.roles);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->playerIndex, 1);
        EXPECT_EQ(d->avatar, "avatar_5");
        EXPECT_EQ(d->name, "Bob");
    }
}

// An opponent's move against the receiving board: White (actor 1) on move, a pawn on b7 ready to promote.
TEST(ChessRemoteCalls, OpponentMoveMustBeLegalOnTheBoardWithTheRightPromotionPiece) {
    std::string error;
    // The pawn on b7 can step to the empty b8 or take the rook on a8, so both ways of promoting
    // can be tried. White is on move, matching actor 1 in the roles used below.
    auto board = Fen::Read("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", error);
    ASSERT_TRUE(board) << error;
    struct MoveCase {
        const char* what;
        const char* from;
        const char* to;
        Piece promotion;
        bool accepted;
    };
    // The squares and the piece are judged together. A pawn reaching the last rank must name a
    // piece, and a king's step must not, even though e1-e2 is a legal step in itself. The a8-a1
    // row moves Black's rook while White is on move, and e1-e3 is two ranks, too far for a king.
    const MoveCase cases[] = {
        {"promotion to a knight", "b7", "b8", Piece::Knight, true},
        {"capturing promotion to a rook", "b7", "a8", Piece::Rook, true},
        {"promotion without a piece", "b7", "b8", Piece::None, false},
        {"king move with a promotion piece", "e1", "e2", Piece::Queen, false},
        {"plain king move", "e1", "d2", Piece::None, true},
        {"no piece of the side to move", "a8", "a1", Piece::None, false},
        {"empty start square", "c3", "c4", Piece::None, false},
        {"illegal king step", "e1", "e3", Piece::None, false},
    };
    for (const MoveCase& c : cases) {
        // All rows share this one board, so a decoder that tried a move and left it there would
        // also falsify the rows after it. The FEN text taken before and after catches a change in
        // the pieces, the side to move, the castling rights, the en passant square or the
        // counters.
        const std::string before = Fen::Write(*board);
        const MoveCall call{static_cast<std::uint8_t>(Fen::SquareIdx(c.from)),
                            static_cast<std::uint8_t>(Fen::SquareIdx(c.to)), c.promotion};
        // Takes the board besides the roles, so unlike DecodeMove it can refuse a move that has
        // the right shape and sender but is not possible in the position.
        const auto d = DecodeOpponentMove(Encode(call), From(1), kBlackWhiteToMove, *board);
        EXPECT_EQ(static_cast<bool>(d), c.accepted) << c.what << ": " << d.refusal();
        EXPECT_EQ(Fen::Write(*board), before) << c.what << ": checking changed the board";
    }
}

TEST(ChessRemoteCalls, TheTableHoldsTheSixCallsWithTheirDelivery) {
    std::vector<std::string> methods;
    for (const ChessRemoteCallEntry& e : ChessRemoteCallTable()) {
        methods.push_back(e.method);
        // Compares addresses: the lookup must hand out the table's own entry, not a copy or
        // another entry of the same name.
        EXPECT_EQ(FindChessRemoteCall(e.method), &e);
        // Only a draw offer goes to the others directly; everything else is relayed to all, in one order.
        EXPECT_EQ(e.layout.delivery, std::string(e.method) == "RpcOfferDraw" ? online::Delivery::Others
                                                                           : online::Delivery::AllViaServer)
            << e.method;
    }
    // Vector equality checks the order as well as the names, so adding, removing or moving a call
    // in the table means changing this list too.
    EXPECT_EQ(methods, (std::vector<std::string>{"RpcStartGame", "RpcMove", "RpcResign", "RpcOfferDraw",
                                                 "RpcClaimDraw", "RpcTimeout"}));
    // An unknown name gives nullptr, which a caller has to check before using the entry.
    EXPECT_EQ(FindChessRemoteCall("RpcUndo"), nullptr);
    // The waiting room event is no entry of the table but has a spec of its own, so the loop above
    // does not reach it and its delivery is checked here.
    EXPECT_EQ(PlayerShownSpec().delivery, online::Delivery::Others);
}

}  // namespace
}  // namespace MultiPlayerChess
