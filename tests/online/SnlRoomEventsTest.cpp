// The Snakes and Ladders table of room events: what each decoder accepts and refuses, and round trips.
#include "online_snl/SnlRoomEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/room/OfflineClient.h"
#include "tests/online/RefusalCheck.h"

namespace SNLMain {
namespace {

using room::Value;
using room::Vector3;

// Block count handed to the two decoders that take one, for the hand-over and the single step.
// Indices run from 0, so kBlocks - 1 = 99 is the last block accepted and kBlocks itself is already
// past the board.
constexpr int kBlocks = 100;

// The receiving device is actor 2; actor 1 is the master client and, unless a case says otherwise, holds the
// turn.
const online::Roles kWatcher{2, 1, 1};
// The receiver is actor 1, the master client itself, and actor 2 holds the turn. An event sent by
// actor 2 thus passes the turn check here, where under kWatcher it would fail it.
const online::Roles kMasterReceives{1, 1, 2};
// A turn holder of 0 means that no turn is running, so a turn-bound event is refused even when the
// master client sends it.
const online::Roles kNoTurn{2, 1, 0};

// Decodes by code as a receiver would; the refusal, or "" for an accepted event.
std::string RefusalOf(const room::EventData& e, const online::Roles& roles) {
    switch (e.code) {
        case TurnHandOver::kCode:
            return DecodeTurnHandOver(e, roles, kBlocks).refusal();
        case TokenStep::kCode:
            return DecodeTokenStep(e, roles, kBlocks).refusal();
        case LadderClimb::kCode:
            return DecodeLadderClimb(e, roles).refusal();
        case SnakeBite::kCode:
            return DecodeSnakeBite(e, roles).refusal();
        case PlayerExit::kCode:
            return DecodePlayerExit(e, roles).refusal();
        case DiceRoll::kCode:
            return DecodeDiceRoll(e, roles).refusal();
        case AvatarShown::kCode:
            return DecodeAvatarShown(e, roles).refusal();
        case BoardPattern::kCode:
            return DecodeBoardPattern(e, roles).refusal();
        case GameStart::kCode:
            return DecodeGameStart(e, roles).refusal();
        case DiceCommitment::kCode:
            return DecodeDiceCommitment(e, roles).refusal();
        case MatchResult::kCode:
            return DecodeMatchResult(e, roles).refusal();
    }
    ADD_FAILURE() << "no decoder for code " << int(e.code);
    return "";
}

// A finite position shared by the cases that are about some other value, so that the position is
// not what gets them refused.
const Value kPos{Vector3{1.5f, -2.0f, 0.0f}};
// Fifteen distinct pool indices in text form, with a separator after the last one too. The case
// with sixteen appends "14_" to this text, which works because of that closing separator.
const char* const kPattern = "3_17_0_5_9_12_1_2_4_6_7_8_10_11_13_";

// One event as it arrives, together with the receiving device's view of who is who. `sender` is an
// actor number counted from 1, while seats and avatar slots in `content` count from 0: actor 1
// must name seat 0, and actor 2 seat 1.
struct Case {
    const char* what;
    std::uint8_t code;
    Value::Array content;
    int sender;
    online::Roles roles;
    const char* refusal;  // nullptr: accepted; else a part of the reason
};

// NaN and infinity stand in different components of the position, x and z, so a check of the first
// component alone would not satisfy both cases.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const Case kCases[] = {
    // 1: turn hand-over
    {"hand-over", 1, {kPos, Value(57), Value(0)}, 1, kWatcher, nullptr},
    {"hand-over onto the last block", 1, {kPos, Value(kBlocks - 1), Value(1)}, 1, kWatcher, nullptr},
    {"hand-over, too few values", 1, {kPos, Value(57)}, 1, kWatcher, "holds 2 values, expected 3"},
    {"hand-over, block index as text",
     1,
     {kPos, Value("57"), Value(0)},
     1,
     kWatcher,
     "value 2 (block index) is string, expected an integer"},
    {"hand-over, NaN position",
     1,
     {Value(Vector3{kNaN, 0, 0}), Value(5), Value(0)},
     1,
     kWatcher,
     "not three finite numbers"},
    {"hand-over, infinite position",
     1,
     {Value(Vector3{0, 0, kInf}), Value(5), Value(0)},
     1,
     kWatcher,
     "not three finite numbers"},
    {"hand-over, position as an array",
     1,
     {Value(Value::Array{1.0, 2.0, 0.0}), Value(5), Value(0)},
     1,
     kWatcher,
     "value 1 (position) is array"},
    {"hand-over, third seat",
     1,
     {kPos, Value(5), Value(2)},
     1,
     kWatcher,
     "value 3 (next seat) is 2, outside 0..1"},
    {"hand-over past the board",
     1,
     {kPos, Value(kBlocks), Value(0)},
     1,
     kWatcher,
     "outside the board's blocks 0..99"},
    {"hand-over, negative block", 1, {kPos, Value(-1), Value(0)}, 1, kWatcher, "value 2 (block index) is -1"},
    {"hand-over, block beyond 32 bits",
     1,
     {kPos, Value(std::int64_t{1} << 40), Value(0)},
     1,
     kWatcher,
     "outside 0..2147483647"},
    {"hand-over from a player without the turn",
     1,
     {kPos, Value(5), Value(0)},
     3,
     kWatcher,
     "only the player whose turn it is (actor 1)"},
    {"hand-over while no turn runs", 1, {kPos, Value(5), Value(0)}, 1, kNoTurn, "no turn is running"},
    // 2: one step
    {"step", 2, {kPos, Value(4)}, 1, kWatcher, nullptr},
    {"step, position as a float", 2, {Value(1.5), Value(4)}, 1, kWatcher, "value 1 (position) is float"},
    {"step past the board", 2, {kPos, Value(kBlocks + 5)}, 1, kWatcher, "outside the board's blocks"},
    {"step, extra value", 2, {kPos, Value(4), Value(0)}, 1, kWatcher, "holds 3 values, expected 2"},
    {"step from a player without the turn",
     2,
     {kPos, Value(4)},
     2,
     online::Roles{1, 1, 1},
     "only the player whose turn it is (actor 1)"},
    // 3: ladder
    {"climb", 3, {Value(0), Value(14)}, 1, kWatcher, nullptr},
    {"climb of seat 1", 3, {Value(1), Value(0)}, 2, kMasterReceives, nullptr},
    {"climb for the other seat", 3, {Value(1), Value(3)}, 1, kWatcher, "but the sender's index is 0"},
    {"climb, ladder 15", 3, {Value(0), Value(15)}, 1, kWatcher, "value 2 (ladder) is 15, outside 0..14"},
    {"climb from actor 3",
     3,
     {Value(2), Value(3)},
     3,
     online::Roles{1, 1, 3},
     "value 1 (seat) is 2, outside 0..1"},
    // 5: snake
    {"bite", 5, {Value(0), Value(7)}, 1, kWatcher, nullptr},
    {"bite, snake -1", 5, {Value(0), Value(-1)}, 1, kWatcher, "value 2 (snake) is -1, outside 0..14"},
    {"bite from a player without the turn",
     5,
     {Value(1), Value(7)},
     2,
     online::Roles{1, 1, 1},
     "only the player whose turn it is"},
    {"bite, seat as a bool", 5, {Value(false), Value(7)}, 1, kWatcher, "value 1 (seat) is boolean"},
    // 6: leaving
    {"master leaves", 6, {Value(1)}, 1, kWatcher, nullptr},
    {"other player leaves", 6, {Value(2)}, 2, kMasterReceives, nullptr},
    {"master claims the other player left",
     6,
     {Value(2)},
     1,
     kWatcher,
     "value 1 (leaving player) is 2, but the sender's own number is 1"},
    {"other player claims the master left", 6, {Value(1)}, 2, kMasterReceives, "sender's own number is 2"},
    {"leaving player 3", 6, {Value(3)}, 1, kWatcher, "outside 1..2"},
    {"leaving, no content", 6, {}, 1, kWatcher, "holds 0 values, expected 1"},
    // 7: roll
    // 7: the server's roll (sender 0); no player may send one, the turn holder neither.
    {"roll of 1", 7, {Value(1)}, 0, kWatcher, nullptr},
    {"roll of 6", 7, {Value(6)}, 0, kWatcher, nullptr},
    {"roll of 0", 7, {Value(0)}, 0, kWatcher, "value 1 (roll) is 0, outside 1..6"},
    {"roll of 7", 7, {Value(7)}, 0, kWatcher, "value 1 (roll) is 7, outside 1..6"},
    {"roll as a float", 7, {Value(6.0)}, 0, kWatcher, "value 1 (roll) is float, expected an integer"},
    {"roll of the turn holder", 7, {Value(3)}, 1, kWatcher, "only the server may send it"},
    {"roll from a player without the turn", 7, {Value(3)}, 3, kWatcher, "only the server may send it"},
    // 11 and 12: the server's commitment and decision.
    {"dice hash", 11, {Value("ab"), Value(500)}, 0, kWatcher, nullptr},
    {"dice hash from a player", 11, {Value("ab"), Value(0)}, 1, kWatcher, "only the server may send it"},
    {"dice hash without its stake", 11, {Value("ab")}, 0, kWatcher, "holds 1 value, expected 2"},
    {"result", 12, {Value(1), Value("finish"), Value("00"), Value(1000), Value("")}, 0, kWatcher, nullptr},
    {"result of a third seat",
     12,
     {Value(2), Value("finish"), Value("00"), Value(-1), Value("")},
     0,
     kWatcher,
     "outside -1..1"},
    {"result claimed by a player",
     12,
     {Value(1), Value("finish"), Value(""), Value(1000), Value("")},
     2,
     kWatcher,
     "only the server may send it"},
    // 10: avatar
    {"avatar of the master", 10, {Value(0), Value("avatar_3")}, 1, kWatcher, nullptr},
    {"avatar of actor 3", 10, {Value(2), Value("avatar_3")}, 3, kMasterReceives, nullptr},
    {"avatar for another slot",
     10,
     {Value(1), Value("avatar_3")},
     1,
     kWatcher,
     "but the sender's index is 0"},
    {"avatar name as a number", 10, {Value(0), Value(3)}, 1, kWatcher, "value 2 (avatar) is integer"},
    {"avatar with a player name", 10, {Value(0), Value("a"), Value("n")}, 1, kWatcher, "holds 3 values"},
    // 15: board and pattern
    {"board and pattern", 15, {Value(3), Value(kPattern)}, 1, kWatcher, nullptr},
    {"pattern with empty and foreign pieces",
     15,
     {Value(0), Value(std::string("x_") + kPattern + "_")},
     1,
     kWatcher,
     nullptr},
    {"board and pattern from the other player",
     15,
     {Value(1), Value(kPattern)},
     2,
     kMasterReceives,
     "only the master client (actor 1)"},
    {"board 4", 15, {Value(4), Value(kPattern)}, 1, kWatcher, "value 1 (board) is 4, outside 0..3"},
    {"pattern of 14",
     15,
     {Value(1), Value("3_17_0_5_9_12_1_2_4_6_7_8_10_11_")},
     1,
     kWatcher,
     "holds 14 pool indices, expected 15"},
    {"pattern of 16",
     15,
     {Value(1), Value(std::string(kPattern) + "14_")},
     1,
     kWatcher,
     "holds 16 pool indices"},
    {"pattern with pool index 19",
     15,
     {Value(1), Value("3_19_0_5_9_12_1_2_4_6_7_8_10_11_13_")},
     1,
     kWatcher,
     "pool index 19, outside 0..18"},
    {"pattern with a repeat",
     15,
     {Value(1), Value("3_17_3_5_9_12_1_2_4_6_7_8_10_11_13_")},
     1,
     kWatcher,
     "pool index 3 twice"},
    {"pattern as a list",
     15,
     {Value(1), Value(Value::Array{3, 17})},
     1,
     kWatcher,
     "value 2 (pattern) is array"},
    // 198: game start
    {"game start", 198, {}, 1, kWatcher, nullptr},
    {"game start with content", 198, {Value(1)}, 1, kWatcher, "holds 1 value, expected 0"},
    {"game start from the other player", 198, {}, 2, kMasterReceives, "only the master client"},
};

// Runs the whole table through the decoders and checks both the returned reason and what was
// logged.
TEST(SnlRoomEvents, EachEventAcceptsItsContentAndRefusesWrongShapesAndSenders) {
    for (const Case& c : kCases) {
        // The cases share the same assertion lines, so a failure can be told apart only by this
        // name.
        SCOPED_TRACE(c.what);
        // ExpectRefusal counts refusal lines over the whole log memory. Without clearing it here,
        // the line of an earlier refused case would be counted against this one.
        engine::Log::ClearMemory();
        const room::EventData event{c.code, c.content, c.sender};
        const std::string refusal = RefusalOf(event, c.roles);
        // to_string turns the one-byte code into digits; streamed or appended directly it would
        // become a character. A roll of 7 from actor 1 gives "room event 7 from actor 1 refused:
        // ", and the full reason must follow it in the log.
        const std::string line =
            "room event " + std::to_string(c.code) + " from actor " + std::to_string(c.sender) + " refused: ";
        onlinetest::ExpectRefusal(refusal, c.refusal, line);
    }
}

// The event is a valid snake bite: seat 0 belongs to sender 1, who has the turn, and snake 3 is in
// range. Its two values would also be the wrong number for a roll, so the exact reason expected
// here shows that the code is checked before the content.
TEST(SnlRoomEvents, ADecoderRefusesAnotherCode) {
    const auto d = DecodeDiceRoll({5, {Value(0), Value(3)}, 1}, kWatcher);
    EXPECT_FALSE(d);
    EXPECT_EQ(d.refusal(), "the event's code is 5");
}

TEST(SnlRoomEvents, EncodedMessagesDecodeToThemselves) {
    const Vector3 at{3.25f, -1.0f, 0.5f};
    {
        const TurnHandOver m{at, 42, 1};
        const auto d = DecodeTurnHandOver({m.kCode, Encode(m), 1}, kWatcher, kBlocks);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->position, at);
        EXPECT_EQ(d->blockIndex, 42);
        EXPECT_EQ(d->nextSeat, 1);
    }
    {
        const TokenStep m{at, 7};
        const auto d = DecodeTokenStep({m.kCode, Encode(m), 1}, kWatcher, kBlocks);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->position, at);
        EXPECT_EQ(d->blockIndex, 7);
    }
    {
        const auto d = DecodeLadderClimb({LadderClimb::kCode, Encode(LadderClimb{1, 9}), 2}, kMasterReceives);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->seat, 1);
        EXPECT_EQ(d->ladder, 9);
    }
    {
        const auto d = DecodeSnakeBite({SnakeBite::kCode, Encode(SnakeBite{0, 14}), 1}, kWatcher);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->seat, 0);
        EXPECT_EQ(d->snake, 14);
    }
    {
        const auto d = DecodePlayerExit({PlayerExit::kCode, Encode(PlayerExit{PlayerExit::kOtherPlayer}), 2},
                                        kMasterReceives);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->leavingPlayer, PlayerExit::kOtherPlayer);
    }
    {
        const auto d = DecodeDiceRoll({DiceRoll::kCode, Encode(DiceRoll{4}), 0}, kWatcher);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->value, 4);
    }
    {
        const MatchResult m{1, "missed", "0a0b", 1000, ""};
        const auto d = DecodeMatchResult({m.kCode, Encode(m), 0}, kWatcher);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->winnerSeat, 1);
        EXPECT_EQ(d->reason, "missed");
        EXPECT_EQ(d->seed, "0a0b");
        EXPECT_EQ(d->paid, 1000);
        const DiceCommitment c{"cafe", 500};
        const auto e = DecodeDiceCommitment({c.kCode, Encode(c), 0}, kWatcher);
        ASSERT_TRUE(e) << e.refusal();
        EXPECT_EQ(e->sha256, "cafe");
        EXPECT_EQ(e->staked, 500);
    }
    {
        const auto d =
            DecodeAvatarShown({AvatarShown::kCode, Encode(AvatarShown{1, "avatar_7"}), 2}, kMasterReceives);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->playerIndex, 1);
        EXPECT_EQ(d->avatar, "avatar_7");
    }
    {
        const BoardPattern m{2, {3, 17, 0, 5, 9, 12, 1, 2, 4, 6, 7, 8, 10, 11, 18}};
        const Value::Array content = Encode(m);
        EXPECT_EQ(content.at(1).AsString(), "3_17_0_5_9_12_1_2_4_6_7_8_10_11_18_");
        const auto d = DecodeBoardPattern({m.kCode, content, 1}, kWatcher);
        ASSERT_TRUE(d) << d.refusal();
        EXPECT_EQ(d->board, 2);
        EXPECT_EQ(d->pattern, m.pattern);
    }
    {
        const Value::Array content = Encode(GameStart{});
        EXPECT_TRUE(content.empty());
        EXPECT_TRUE(DecodeGameStart({GameStart::kCode, content, 1}, kWatcher));
    }
}

// The parser skips what it cannot read and goes on, and it sets no required length: three values,
// one or none are all fine here. The demand for fifteen distinct indices in 0..18 shows up in
// DecodeBoardPattern's refusals instead.
TEST(SnlRoomEvents, PatternTextIsReadAsTheReceiverReadsIt) {
    // Pieces are taken whole or not at all. "_x_12abc_7_" splits into an empty piece, "x",
    // "12abc", "7" and an empty piece, and only 7 is kept; "12abc" does not count as 12. The
    // closing separator is optional, as "5" shows.
    struct {
        const char* text;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"3_17_0_", {3, 17, 0}}, {"", {}}, {"5", {5}}, {"3__4_", {3, 4}}, {"_x_12abc_7_", {7}},
        {"99999999999_2_", {2}},  // beyond 32 bits: not a number this game can hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePatternText(c.text), c.values);
    }
    EXPECT_EQ(PatternText({3, 17, 0}), "3_17_0_");
}

TEST(SnlRoomEvents, TheTableHoldsEveryCodeOfTheGameAndNoOther) {
    std::vector<int> codes;
    for (const SnlEventEntry& e : SnlEventTable()) {
        codes.push_back(e.code);
        EXPECT_EQ(FindSnlEvent(e.code), &e);
        EXPECT_EQ(e.layout.delivery, online::Delivery::Others) << int(e.code);
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 10, 15, 198}));
    EXPECT_EQ(FindSnlEvent(4), nullptr);
    EXPECT_EQ(FindSnlEvent(200), nullptr);
}

// Send checks the content before it goes out and returns false with a logged reason. It is given
// no roles, so what is tested here is the values themselves, not who may send them.
TEST(SnlRoomEvents, ContentThatPeersWouldRefuseIsNotSent) {
    room::OfflineClient offline;
    engine::Log::ClearMemory();
    EXPECT_FALSE(Send(offline, DiceRoll{9}));
    EXPECT_TRUE(engine::Log::Contains("room event 7 not sent: value 1 (roll) is 9, outside 1..6"));
    // The log is not cleared between the two sends; the event numbers 7 and 2 in the expected
    // texts keep the two reasons apart.
    EXPECT_FALSE(Send(offline, TokenStep{Vector3{kNaN, 0, 0}, 3}));
    EXPECT_TRUE(engine::Log::Contains("room event 2 not sent: value 1 (position)"));
}

}  // namespace
}  // namespace SNLMain
