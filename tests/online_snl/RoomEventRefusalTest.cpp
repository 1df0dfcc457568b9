// Events of the wrong content, or from a player who may not send them, change nothing on the device that
// receives them: each is refused with one log line, and the game goes on as before.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

using room::Value;

// Every row of a table is sent by the raw client into a running game, and a snapshot of the device
// taken before the event is compared with one taken after it. StartAs picks the device's side. As
// guest it watches the creator, whose turn it is, so those rows must fail on their content; as
// creator it holds the turn itself, so those rows must fail on their sender. A last test sends
// well-formed events through the same path.
struct BadEvent {
    const char* name;
    bool deviceIsCreator;  // false: the device watches the creator's turn; true: the friend sends out of turn
    std::uint8_t code;
    Value::Array content;
    const char* refusal;  // part of the logged reason
};

// A finite position, so a row that uses it can be refused only for its other values or for its
// sender.
const Value kPos = Value(room::Vector3{0, -3, 0});
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const BadEvent kBadEvents[] = {
    {"ClimbOfAThirdSeat", false, 3, {Value(2), Value(0)}, "outside 0..1"},
    {"ClimbForTheOtherSeat", false, 3, {Value(1), Value(0)}, "sender's index is 0"},
    {"SixteenthLadder", false, 3, {Value(0), Value(15)}, "outside 0..14"},
    {"NegativeLadder", false, 3, {Value(0), Value(-1)}, "outside 0..14"},
    {"BiteOfAThirdSeat", false, 5, {Value(2), Value(1)}, "outside 0..1"},
    {"SixteenthSnake", false, 5, {Value(0), Value(15)}, "outside 0..14"},
    {"StepOffTheBoard", false, 2, {kPos, Value(100)}, "outside the board's blocks 0..99"},
    {"StepBeforeTheStart", false, 2, {kPos, Value(-1)}, "block index"},
    {"StepToNowhere", false, 2, {Value(room::Vector3{kNaN, 0, 0}), Value(3)}, "not three finite numbers"},
    {"StepToInfinity",
     false,
     2,
     {Value(room::Vector3{0, INFINITY, 0}), Value(3)},
     "not three finite numbers"},
    {"StepAsTwoFloats", false, 2, {Value(Value::Array{1.0, 2.0}), Value(3)}, "position"},
    {"HandOverOffTheBoard", false, 1, {kPos, Value(100), Value(1)}, "outside the board's blocks 0..99"},
    {"HandOverToAThirdSeat", false, 1, {kPos, Value(5), Value(2)}, "outside 0..1"},
    {"HandOverWithoutAPosition", false, 1, {Value(5), Value(1)}, "holds 2 values"},
    {"RollOfZero", false, 7, {Value(0)}, "only the server may send it"},
    {"RollOfSeven", false, 7, {Value(7)}, "only the server may send it"},
    {"RollAsText", false, 7, {Value("6")}, "only the server may send it"},
    {"ExitInTheOtherPlayersName", false, 6, {Value(2)}, "sender's own number is 1"},
    {"ExitOfAThirdPlayer", false, 6, {Value(3)}, "outside 1..2"},
    {"RollOutOfTurn", true, 7, {Value(6)}, "only the server may send it"},
    {"StepOutOfTurn", true, 2, {kPos, Value(4)}, "only the player whose turn it is"},
    {"HandOverOutOfTurn", true, 1, {kPos, Value(99), Value(1)}, "only the player whose turn it is"},
    {"ClimbOutOfTurn", true, 3, {Value(1), Value(0)}, "only the player whose turn it is"},
    // What only the server says: a player cannot commit to dice or decide the game.
    {"DiceHashFromAPlayer", false, 11, {Value("00"), Value(0)}, "only the server may send it"},
    {"WinClaimedByAPlayer",
     false,
     12,
     {Value(0), Value("missed"), Value(""), Value(1000), Value("")},
     "only the server may send it"},
};

class RoomEventRefusalTest : public OnlineSnlFixture, public ::testing::WithParamInterface<BadEvent> {
protected:
    // What a refused event must leave as it was.
    nlohmann::json State() const {
        // JSON lets one comparison cover every value and prints both sides on failure. A NaN that
        // reached a token's position would show too, since it compares unequal to the number
        // stored before.
        nlohmann::json state;
        state["scene"] = e->sceneName();
        state["currentPlayer"] = gm()->currentPlayer;
        state["winner"] = SNLMain::MultiPlayerGameManager::Winner_name;
        for (int seat = 0; seat < 2; ++seat) {
            const engine::Object& t = token(seat)->object();
            state["tokens"].push_back(
                {token(seat)->CurrentPos, t.activeSelf(), t.position().x, t.position().y});
            state["dice"].push_back({die(seat)->DiceNo, die(seat)->animator->currentState(),
                                     die(seat)->animator->GetInteger("diceNo"), Interactable(seat),
                                     Highlighted(seat)});
        }
        // Token positions alone would miss a piece that has been given a player but has not moved
        // it yet.
        for (const auto* piece : gm()->snl_Controller) {
            state["carrying"].push_back(piece->player != nullptr);
        }
        return state;
    }
};

// Index 3 is block 4, where a ladder starts, and index 16 is block 17, where a snake starts, so a
// climb or bite taken by mistake has a token in place to carry. The frame before the snapshot lets
// the placement settle.
TEST_P(RoomEventRefusalTest, IsRefusedAndChangesNothing) {
    const BadEvent& bad = GetParam();
    StartAs(bad.deviceIsCreator);
    Place(0, 3);
    Place(1, 16);
    e->Frame();
    const nlohmann::json before = State();
    PeerSends(bad.code, bad.content);
    e->RunFor(2.5);  // longer than any replay's delay
    // The sender is actor 2 when the device is the creator and actor 1 otherwise, as in "room
    // event 7 from actor 1 refused".
    const std::string line = "room event " + std::to_string(bad.code) + " from actor " +
                             std::to_string(peer->LocalPlayer().actorNumber) + " refused";
    EXPECT_TRUE(engine::Log::Contains(line)) << line;
    EXPECT_TRUE(engine::Log::Contains(bad.refusal)) << bad.refusal;
    EXPECT_EQ(State(), before);
    // Fixed numbers back up the comparison, which would also pass if both snapshots were wrong in
    // the same way.
    EXPECT_EQ(token(0)->CurrentPos, 3);
    EXPECT_EQ(token(1)->CurrentPos, 16);
    EXPECT_EQ(gm()->currentPlayer, 0);
}

INSTANTIATE_TEST_SUITE_P(FromARawClient, RoomEventRefusalTest, ::testing::ValuesIn(kBadEvents),
                         [](const auto& info) { return std::string(info.param.name); });

// The same events with good contents do change the game, so the table above refuses what it should.
TEST_F(OnlineSnlFixture, GoodEventsOfTheSameKindsAreReplayed) {
    StartAs(false);
    Place(0, 3);
    PeerRolls(2);
    PeerSends(2, {kPos, Value(4)});
    e->RunFor(0.6);
    EXPECT_EQ(die(0)->DiceNo, 2);
    EXPECT_EQ(token(0)->CurrentPos, 4);
    Place(0, 3);
    PeerSends(3, {Value(0), Value(0)});
    e->RunFor(2.2);
    EXPECT_EQ(token(0)->CurrentPos, 24);
    PeerSends(1, {kPos, Value(24), Value(1)});
    e->RunFor(1.1);
    EXPECT_EQ(gm()->currentPlayer, 1);
}

}  // namespace
