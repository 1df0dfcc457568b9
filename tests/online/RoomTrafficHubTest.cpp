// Two devices in one room of the in-process hub: typed events and remote calls travel end to end, and what a
// peer may not send is refused on arrival.
#include <gtest/gtest.h>

#include <optional>

#include "online_chess/ChessRemoteCalls.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/online/RoomListenerComponent.h"
#include "server/Hub.h"
#include "server/HubClient.h"

namespace online {
namespace {

using MultiPlayerChess::Color;

class RoomTrafficHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        Connect(*master, "master");
        Connect(*guest, "guest");
        room::RoomOptions options;
        options.maxPlayers = 2;
        ASSERT_TRUE(master->CreateRoom("4242_snl", options));
        Frames(1);
        ASSERT_TRUE(guest->JoinRoom("4242_snl"));
        Frames(2);
        ASSERT_TRUE(master->IsMasterClient());
        ASSERT_EQ(master->LocalPlayer().actorNumber, 1);
        ASSERT_EQ(guest->LocalPlayer().actorNumber, 2);
    }
    static void Connect(room::HubClient& client, const std::string& nick) {
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.nickName = nick;
        client.Connect(s);
        client.Service();
        client.Service();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            master->Service();
            guest->Service();
        }
    }

    room::Hub hub;
    std::unique_ptr<room::HubClient> master = hub.CreateClient();
    std::unique_ptr<room::HubClient> guest = hub.CreateClient();
    engine::Engine engine;  // after the clients: its listeners go first
};

TEST_F(RoomTrafficHubTest, SnakesAndLaddersEventsArriveTypedAndForgeriesAreRefused) {
    // Each device's waiting room and game listen through a component of their own.
    std::optional<SNLMain::BoardPattern> guestBoard;
    std::optional<SNLMain::DiceRoll> guestRoll;
    std::vector<std::string> masterRefusals;
    int turnHolder = 1;
    auto* guestEars = engine.CreateObject("GuestWaitingRoom")->Add<RoomListenerComponent>(guest.get());
    guestEars->onEvent = [&](const room::EventData& e) {
        const Roles roles = RolesOf(*guest, turnHolder);
        if (e.code == SNLMain::BoardPattern::kCode) {
            if (auto m = SNLMain::DecodeBoardPattern(e, roles))
                guestBoard = *m;
        } else if (e.code == SNLMain::DiceRoll::kCode) {
            if (auto m = SNLMain::DecodeDiceRoll(e, roles))
                guestRoll = *m;
        }
    };
    auto* masterEars = engine.CreateObject("MasterWaitingRoom")->Add<RoomListenerComponent>(master.get());
    masterEars->onEvent = [&](const room::EventData& e) {
        const Roles roles = RolesOf(*master, turnHolder);
        if (e.code == SNLMain::BoardPattern::kCode) {
            masterRefusals.push_back(SNLMain::DecodeBoardPattern(e, roles).refusal());
        } else if (e.code == SNLMain::DiceRoll::kCode) {
            masterRefusals.push_back(SNLMain::DecodeDiceRoll(e, roles).refusal());
        }
    };

    const SNLMain::BoardPattern drawn{3, {3, 17, 0, 5, 9, 12, 1, 2, 4, 6, 7, 8, 10, 11, 13}};
    ASSERT_TRUE(SNLMain::Send(*master, drawn));
    ASSERT_TRUE(SNLMain::Send(*master, SNLMain::DiceRoll{6}));
    Frames(1);
    ASSERT_TRUE(guestBoard);
    EXPECT_EQ(guestBoard->board, 3);
    EXPECT_EQ(guestBoard->pattern, drawn.pattern);
    EXPECT_FALSE(guestRoll) << "a player's own roll is refused: the server rolls";

    // The guest is neither the master client nor the turn holder: the master's device refuses both.
    engine::Log::ClearMemory();
    ASSERT_TRUE(SNLMain::Send(*guest, SNLMain::BoardPattern{0, drawn.pattern}));
    ASSERT_TRUE(SNLMain::Send(*guest, SNLMain::DiceRoll{6}));
    Frames(1);
    ASSERT_EQ(masterRefusals.size(), 2u);
    EXPECT_EQ(masterRefusals[0], "only the master client (actor 1) may send it");
    EXPECT_EQ(masterRefusals[1], "only the server may send it");
    EXPECT_TRUE(engine::Log::Contains("room event 15 from actor 2 refused: only the master client"));

    // Nor when the turn is the guest's.
    turnHolder = 2;
    masterRefusals.clear();
    ASSERT_TRUE(SNLMain::Send(*guest, SNLMain::DiceRoll{2}));
    Frames(1);
    EXPECT_EQ(masterRefusals, (std::vector<std::string>{"only the server may send it"}));

    // The waiting room has what it needs and stops listening; the master's next event goes unheard.
    guestEars->StopListening();
    guestRoll.reset();
    ASSERT_TRUE(SNLMain::Send(*master, SNLMain::DiceRoll{5}));
    Frames(1);
    EXPECT_FALSE(guestRoll);
}

TEST_F(RoomTrafficHubTest, ChessMovesTravelToBothDevicesAndAnOutOfTurnMoveIsRefused) {
    constexpr int kView = 1;
    room::NetworkView masterView(kView, master.get());
    room::NetworkView guestView(kView, guest.get());
    // White (the master) is to move on both boards.
    struct Device {
        room::RoomClient* client;
        Color local;
        std::vector<MultiPlayerChess::MoveCall> moves;
        std::vector<std::string> refusals;
    };
    Device white{master.get(), Color::White, {}, {}};
    Device black{guest.get(), Color::Black, {}, {}};
    for (auto [device, view] : {std::pair{&white, &masterView}, std::pair{&black, &guestView}}) {
        view->RegisterRpc("RpcMove", [device](const room::Value::Array& args, const room::RpcInfo& info) {
            const auto roles = MultiPlayerChess::ChessRolesOf(*device->client, device->local, Color::White);
            const auto m = MultiPlayerChess::DecodeMove(args, info, roles);
            if (m)
                device->moves.push_back(*m);
            else
                device->refusals.push_back(m.refusal());
        });
    }

    ASSERT_TRUE(MultiPlayerChess::Send(masterView, MultiPlayerChess::MoveCall{0x64, 0x44}));
    Frames(1);
    // Relayed to all: the mover's own copy comes back too.
    ASSERT_EQ(white.moves.size(), 1u);
    ASSERT_EQ(black.moves.size(), 1u);
    EXPECT_EQ(black.moves[0].startIdx, 0x64);
    EXPECT_EQ(black.moves[0].targetIdx, 0x44);
    EXPECT_EQ(black.moves[0].promotionPiece, MultiPlayerChess::Piece::None);

    // Black moves while White is still to move (as these boards see it): White's device refuses it.
    ASSERT_TRUE(MultiPlayerChess::Send(guestView, MultiPlayerChess::MoveCall{0x14, 0x34}));
    Frames(1);
    EXPECT_EQ(white.moves.size(), 1u);
    EXPECT_EQ(white.refusals,
              (std::vector<std::string>{"only the player whose turn it is (actor 1) may send it"}));

    // Arguments no peer would accept do not leave the device.
    engine::Log::ClearMemory();
    EXPECT_FALSE(MultiPlayerChess::Send(masterView, MultiPlayerChess::MoveCall{0x64, 0x78}));
    EXPECT_TRUE(engine::Log::Contains("remote call RpcMove not sent: value 2 (target square) is 120"));
}

TEST_F(RoomTrafficHubTest, ChessRolesNameTheOpponentAsTheTurnHolder) {
    const auto onBlack = MultiPlayerChess::ChessRolesOf(*guest, Color::Black, Color::White);
    EXPECT_EQ(onBlack.roles.local, 2);
    EXPECT_EQ(onBlack.roles.master, 1);
    EXPECT_EQ(onBlack.roles.turnHolder, 1);
    EXPECT_EQ(MultiPlayerChess::ChessRolesOf(*guest, Color::Black, Color::Black).roles.turnHolder, 2);
    EXPECT_EQ(MultiPlayerChess::ChessRolesOf(*guest, Color::None, Color::White).roles.turnHolder, 0);
    // Alone in the room, nobody else holds the turn.
    guest->LeaveRoom(false);
    Frames(2);
    EXPECT_EQ(MultiPlayerChess::ChessRolesOf(*master, Color::White, Color::Black).roles.turnHolder, 0);
}

}  // namespace
}  // namespace online
