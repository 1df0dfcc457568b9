// A device whose connection drops in the middle of the game takes its place in the room back by itself, and
// the game goes on with what the other device sends from then on.
#include <gtest/gtest.h>

#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

using room::Value;

TEST_F(OnlineSnlFixture, ADroppedDeviceRejoinsItsRoomAndPlaysOn) {
    StartAs(false);
    const int actor = device->LocalPlayer().actorNumber;
    hub.DropConnection(*device);
    ASSERT_TRUE(e->RunUntil([&] { return !device->InRoom(); }, 1));
    ASSERT_TRUE(e->RunUntil([&] { return device->InRoom(); }, 5));
    EXPECT_TRUE(engine::Log::Contains("Taking the place in room 4242_snl back"));
    EXPECT_EQ(device->LocalPlayer().actorNumber, actor);
    EXPECT_EQ(device->CurrentRoom()->name, "4242_snl");
    EXPECT_EQ(e->sceneName(), "Snl_GamePlay");

    // The creator hands the turn over; the friend's device takes it as before.
    PeerSends(1, {Value(BlockPosition(0)), Value(0), Value(1)});
    e->RunFor(1.1);
    EXPECT_EQ(gm()->currentPlayer, 1);
    EXPECT_TRUE(Interactable(1));
}

// The connection drops in the one frame between the scene's creation and its start step, on the creator's
// device or on the friend's: the place is still taken back, and the game starts as it would have.
class DroppedBeforeTheStartTest : public OnlineSnlFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DroppedBeforeTheStartTest, TheDeviceRejoinsAndItsGameStarts) {
    const bool creator = GetParam();
    OpenDevice(creator);
    const int actor = device->LocalPlayer().actorNumber;
    e->LoadSceneNow("Snl_GamePlay");
    hub.DropConnection(*device);
    e->Frame();
    ASSERT_FALSE(gm()->movements.empty()) << "the start step has not run";
    ASSERT_TRUE(e->RunUntil([&] { return device->InRoom(); }, 5)) << "no rejoin";
    EXPECT_TRUE(engine::Log::Contains("Taking the place in room 4242_snl back"));
    EXPECT_EQ(device->LocalPlayer().actorNumber, actor);
    EXPECT_EQ(gm()->OwnerOf(0), 1);
    EXPECT_EQ(gm()->OwnerOf(1), 2);
    if (creator) {
        // Seat 0 has the first turn, on this device.
        EXPECT_TRUE(Interactable(0));
        EXPECT_TRUE(die(0)->IsInvoking("AfterCountdownOver"));
        // The server opens the match once the device's "ready" is through.
        ASSERT_TRUE(e->RunUntil([&] { return !SNLMain::MultiPlayerGameManager::diceCommitment.empty(); }, 2));
        Force(0, 6);
        TapDie(0);
        ASSERT_TRUE(e->RunUntil([&] { return !Heard(SNLMain::DiceRoll::kCode).empty(); }, 2));
    } else {
        EXPECT_FALSE(Interactable(0));
        EXPECT_FALSE(Interactable(1));
        EXPECT_TRUE(Highlighted(0));
        PeerSends(SNLMain::TurnHandOver::kCode, {Value(BlockPosition(0)), Value(0), Value(1)});
        e->RunFor(1.1);
        EXPECT_TRUE(Interactable(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DroppedBeforeTheStartTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Creator" : "Friend"; });

// The turn holder taps while its connection is away: the server rolls, so the request waits and goes once the
// place is back; the turn is then played and reaches the other device in order.
TEST_F(OnlineSnlFixture, TheTurnAskedForOutOfTheRoomIsPlayedAfterTheRejoin) {
    StartAs(true);
    ASSERT_TRUE(e->RunUntil([&] { return !SNLMain::MultiPlayerGameManager::diceCommitment.empty(); }, 2));
    hub.DropConnection(*device);
    ASSERT_TRUE(e->RunUntil([&] { return !device->InRoom(); }, 1));
    Force(0, 3);        // from the start: no entry, the turn passes
    die(0)->RollAni();  // the tap, while the device is out of the room
    EXPECT_EQ(gm()->Untold(), 1u) << "the request waits for the place";
    EXPECT_EQ(gm()->currentPlayer, 0) << "no roll without the server";
    ASSERT_TRUE(e->RunUntil([&] { return device->InRoom(); }, 5));
    ASSERT_TRUE(e->RunUntil([&] { return !Heard(SNLMain::TurnHandOver::kCode).empty(); }, 5));
    EXPECT_TRUE(engine::Log::Contains("Online game: sending the "));
    EXPECT_EQ(gm()->currentPlayer, 1);
    std::vector<int> codes;
    for (const room::EventData& event : ears.heard) {
        // The turn's events; the match's opening (the board told again, the server's commitment) aside.
        if (event.code != SNLMain::DiceCommitment::kCode && event.code != SNLMain::BoardPattern::kCode) {
            codes.push_back(event.code);
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{SNLMain::DiceRoll::kCode, SNLMain::TurnHandOver::kCode}));
    EXPECT_EQ(Heard(SNLMain::DiceRoll::kCode)[0].content[0].AsInt(), 3);
    EXPECT_EQ(Heard(SNLMain::TurnHandOver::kCode)[0].content[2].AsInt(), 1);
    EXPECT_EQ(gm()->Untold(), 0u);
}

TEST_F(OnlineSnlFixture, AGameThatEndedDoesNotRejoin) {
    StartAs(true);
    PeerSends(6, {Value(SNLMain::PlayerExit::kOtherPlayer)});
    ASSERT_TRUE(e->RunUntil([&] { return e->sceneName() == "scene_Victory"; }, 2));
    hub.DropConnection(*device);
    e->RunFor(1);
    EXPECT_FALSE(device->InRoom());
    EXPECT_EQ(device->State(), room::ClientState::Disconnected);
    EXPECT_FALSE(engine::Log::Contains("Taking the place in room"));
}

}  // namespace
