// The configuration screen, the launch of online tables and the routing of room notices, in process on an
// in-process hub.
#include <gtest/gtest.h>

#include "handover/OnlineSelection.h"
#include "online_snl/MultiPlayerGameSelection.h"
#include "online_snl/OnlineGameLaunch.h"
#include "online_snl/RoomRouting.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ConfigurationScreen.h"
#include "platform/shell/ConnectionLine.h"
#include "tests/online_tables/HubFixture.h"

namespace {

// Two table tests call the routing and room naming functions directly, with no scene or room. The
// LaunchTest cases then drive the menu on virtual time: taps change the stake, mode and table in
// ShellState, Play leads through the hub into a room, and a second client supplies the other
// player's moves. The selected game's name ties the two halves together, since the launch sets it
// and the routing of each notice reads it.
TEST(RoomRouting, EachNoticeGoesWhereTheTableSends) {
    using N = RoomNotice;
    using C = RoutedCall;
    struct Case {
        N notice;
        const char* game;
        const char* scene;
        C call;
    };
    // "1" and "2" are the random tables of Snakes and Ladders and "3" is random chess; a name
    // outside the known ones, or an empty one, leads to no call. The scene varies only in the
    // PlayerEnteredOrLeft rows, where a private room's notice counts in one scene and is dropped
    // in the others.
    const Case cases[] = {
        {N::Joined, "1", "MenuScene", C::JoinedRoom},
        {N::Joined, "2", "MenuScene", C::JoinedRoom},
        {N::Joined, "SnlPrivateRoom", "MenuScene", C::JoinedRoom},
        {N::Joined, "3", "MenuScene", C::JoinedChessRoom},
        {N::Joined, "ChessPrivateRoom", "MenuScene", C::JoinedChessRoom},
        {N::Joined, "Ludo", "MenuScene", C::None},
        {N::Joined, "", "MenuScene", C::None},
        {N::RandomJoinFailed, "1", "MenuScene", C::CheckCreatePlayerRoom},
        {N::RandomJoinFailed, "2", "MenuScene", C::CheckCreatePlayerRoom},
        {N::RandomJoinFailed, "3", "MenuScene", C::CheckChessCreateRoom},
        {N::RandomJoinFailed, "SnlPrivateRoom", "MenuScene", C::None},
        {N::RandomJoinFailed, "ChessPrivateRoom", "MenuScene", C::None},
        {N::JoinFailed, "2", "MenuScene", C::CheckCreatePlayerRoom},
        {N::JoinFailed, "3", "MenuScene", C::CheckChessCreateRoom},
        {N::JoinFailed, "SnlPrivateRoom", "MenuScene", C::None},
        {N::JoinFailed, "ChessPrivateRoom", "MenuScene", C::None},
        {N::CreateFailed, "1", "MenuScene", C::CheckCreatePlayerRoom},
        {N::CreateFailed, "2", "MenuScene", C::CheckCreatePlayerRoom},
        {N::CreateFailed, "3", "MenuScene", C::None},
        {N::CreateFailed, "SnlPrivateRoom", "MenuScene", C::None},
        {N::CreateFailed, "ChessPrivateRoom", "MenuScene", C::None},
        // Random tables of Snakes and Ladders hear of players wherever the device is.
        {N::PlayerEnteredOrLeft, "1", "MenuScene", C::SnlCheckPlayer},
        {N::PlayerEnteredOrLeft, "2", "Scene_GamePlay_AI", C::SnlCheckPlayer},
        {N::PlayerEnteredOrLeft, "SnlPrivateRoom", "Snl_GameWaiting", C::SnlCheckPlayer},
        {N::PlayerEnteredOrLeft, "SnlPrivateRoom", "MenuScene", C::None},
        {N::PlayerEnteredOrLeft, "SnlPrivateRoom", "Snl_GamePlay", C::None},
        {N::PlayerEnteredOrLeft, "3", "HomeScreen", C::None},
        {N::PlayerEnteredOrLeft, "ChessPrivateRoom", "HomeScreen", C::ChessCheckPlayer},
        {N::PlayerEnteredOrLeft, "ChessPrivateRoom", "MenuScene", C::None},
        {N::PlayerEnteredOrLeft, "Ludo", "HomeScreen", C::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " in " + c.scene + ", notice " + std::to_string(int(c.notice)));
        // Comparing the names instead of the enum values makes a failure readable.
        EXPECT_STREQ(ToString(RouteRoomNotice(c.notice, c.game, c.scene)), ToString(c.call));
    }
}

TEST(RoomNames, RandomNamesHaveNoUnderscorePrivateOnesDo) {
    using K = MultiPlayerGameSelection::RoomKind;
    struct Case {
        K kind;
        const char* name;
        int maxPlayers;
    };
    // Tables of two and of four get the same name, "4242snl", and differ only in their number of
    // seats. The underscore alone marks a private name, as in "4242_snl".
    for (const Case& c :
         {Case{K::SnlTwo, "4242snl", 2}, Case{K::SnlFour, "4242snl", 4}, Case{K::Chess, "4242chess", 2},
          Case{K::SnlPrivate, "4242_snl", 2}, Case{K::ChessPrivate, "4242_chess", 2}}) {
        EXPECT_EQ(MultiPlayerGameSelection::RoomName(c.kind, 4242), c.name);
        EXPECT_EQ(MultiPlayerGameSelection::MaxPlayers(c.kind), c.maxPlayers) << c.name;
    }
}

class LaunchTest : public HubFixture {
protected:
    // The base SetUp goes first because it creates the client and registers the scenes that the
    // menu needs. A failed assertion here keeps the test body from running.
    void SetUp() override {
        HubFixture::SetUp();
        ASSERT_TRUE(Load("MenuScene"));
        // The launch tests need a client that can already enter rooms, so they wait up to two
        // virtual seconds for the connection.
        ASSERT_TRUE(e.RunUntil([&] { return client->InLobby() || client->IsConnectedAndReady(); }, 2));
    }
    std::string Label() { return driver.TextOf(*e.FindPath("Canvas/Online/StakeLabel")); }
    // The path is relative to Canvas/Online and must name an existing object with a Button, as the
    // result is used without a check.
    bool Interactable(const std::string& path) {
        return e.FindPath("Canvas/Online/" + path)->Get<engine::Button>()->interactable;
    }
    // Returns a reference to the live value, so each call sees the selection as it is at that
    // moment.
    const std::string& Selected() { return handover::OnlineSelectionHandOver::gameSelectedName; }
};

TEST_F(LaunchTest, StakeStepperStopsAtItsEndsForBothGames) {
    // The six minus taps at the end bring the stake from 50000 back to 100, so the second game can
    // be stepped through the same values.
    for (const char* game : {"GameSnl", "GameChess"}) {
        SCOPED_TRACE(game);
        ASSERT_TRUE(Tap(std::string("Online/") + game));
        EXPECT_EQ(Label(), "100");
        EXPECT_EQ(ShellState::Instance().payoutCoins, 100) << "the stake shown is the stake played";
        EXPECT_FALSE(Interactable("StakeMinus"));
        // Minus at the first value does nothing (the button refuses the tap, the handler would too).
        e.FindFirst<shell::ConfigurationScreen>()->DecreaseBid();
        EXPECT_EQ(Label(), "100");
        const char* labels[] = {"500", "1k", "5k", "10k", "25K", "50K"};
        const int values[] = {500, 1000, 5000, 10000, 25000, 50000};
        // Six taps walk the seven stakes from 100 up. At i = 5 the label is 50K and plus must be
        // disabled, while minus is enabled from the first tap on.
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(Tap("Online/StakePlus"));
            EXPECT_EQ(Label(), labels[i]);
            EXPECT_EQ(ShellState::Instance().payoutCoins, values[i]);
            EXPECT_TRUE(Interactable("StakeMinus"));
            EXPECT_EQ(Interactable("StakePlus"), i < 5);
        }
        // Calls the handler directly, because a tap on the disabled button would never reach it;
        // the handler has to hold the upper end itself.
        e.FindFirst<shell::ConfigurationScreen>()->IncreaseBid();
        EXPECT_EQ(Label(), "50K");
        EXPECT_EQ(ShellState::Instance().payoutCoins, 50000);
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(Tap("Online/StakeMinus"));
        }
        EXPECT_EQ(Label(), "100");
        EXPECT_FALSE(Interactable("StakeMinus"));
    }
}

TEST_F(LaunchTest, ABalanceEqualToTheStakeStartsTheGameOneCoinLessOpensTheDialog) {
    // 499 has to come first: the pass with 500 leaves "1" selected, and the check for an untouched
    // selection expects an empty name.
    for (long long coins : {499LL, 500LL}) {
        SCOPED_TRACE(coins);
        ShellState::Instance().profile.Reset({"Ann", coins});
        // Loading the menu again clears the dialog of the pass before and puts the stake back to
        // 100, so a single plus gives 500. From 500 it would give 1000, more than either balance.
        ASSERT_TRUE(Load("MenuScene"));
        ASSERT_TRUE(Tap("Online/StakePlus"));  // 500
        ASSERT_TRUE(Tap("Online/Play"));
        const bool enough = coins >= 500;
        EXPECT_EQ(e.FindPath("Canvas/NotEnoughCoins")->activeSelf(), !enough);
        EXPECT_EQ(Selected(), enough ? "1" : "") << "too few coins leaves the selection as it was";
        // With too few coins the wait has to run out, so the two seconds also prove that the game
        // does not start late.
        EXPECT_EQ(WaitScene("Snl_GameWaiting", 2), enough);
        EXPECT_EQ(client->InRoom(), enough);
        if (enough) {
            EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 500) << "no stake before the table's time";
        }
        client->LeaveRoom(false);
        e.RunFrames(3);
    }
}

TEST_F(LaunchTest, ChessHasNoTableOfFour) {
    // The screen does not offer chess with four seats, so the type is set by hand and the launch
    // called directly to reach its own check.
    ShellState::Instance().type = ShellState::TableType::FourPlayer;
    e.FindFirst<OnlineGameLaunch>()->StartChessGame();
    e.RunFrames(3);
    EXPECT_EQ(Selected(), "");
    EXPECT_FALSE(client->InRoom());
    // On the screen, choosing chess moves a table of four to a table of two and disables the four.
    ASSERT_TRUE(Tap("Online/FourPlayers"));
    // The table of four must be tapped before chess, since choosing chess disables that button.
    ASSERT_TRUE(Tap("Online/GameChess"));
    EXPECT_EQ(ShellState::Instance().type, ShellState::TableType::TwoPlayer);
    EXPECT_FALSE(Interactable("FourPlayers"));
}

TEST_F(LaunchTest, ARandomJoinNeverMatchesAnotherPlayersRoom) {
    // The other player's room is open, has four seats and carries a random table's kind of name,
    // so it is the room a careless random join would pick. The device must end up in a new room of
    // its own instead.
    ConnectPeer("Bob");
    room::RoomOptions open;
    open.maxPlayers = 4;
    ASSERT_TRUE(peer->CreateRoom("4242snl", open));
    e.RunFrames(3);
    ASSERT_TRUE(Tap("Online/FourPlayers"));
    ASSERT_TRUE(Tap("Online/Play"));
    ASSERT_TRUE(WaitScene("Snl_GameWaiting"));
    ASSERT_NE(client->CurrentRoom(), nullptr);
    const std::string name = client->CurrentRoom()->name;
    EXPECT_NE(name, "4242snl");
    EXPECT_EQ(name.find('_'), std::string::npos);
    // Needs a name of at least three characters, as a shorter one would make the start position
    // wrap around and substr throw.
    EXPECT_EQ(name.substr(name.size() - 3), "snl");
    EXPECT_EQ(client->CurrentRoom()->options.maxPlayers, 4);
    EXPECT_TRUE(client->CurrentRoom()->options.propertiesListedInLobby.empty());
}

TEST_F(LaunchTest, APlayerEnteringWhileThisDeviceIsInTheMenuChangesNothing) {
    // In a room with nothing selected: the join notice goes nowhere, the device stays in the menu.
    ASSERT_TRUE(client->CreateRoom("77_snl"));
    e.RunFrames(3);
    ASSERT_TRUE(client->InRoom());
    // A private room's player notice is for its waiting room only.
    handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
    // The selection is already in place when the peer joins, because the route is chosen when the
    // notice arrives. "SnlPrivateRoom" in MenuScene leads to no call.
    ConnectPeer("Bob");
    ASSERT_TRUE(peer->JoinRoom("77_snl"));
    e.RunFrames(5);
    EXPECT_EQ(e.sceneName(), "MenuScene");
    // The log is not cleared between the two halves, so this check for a missing line has to come
    // before the random table writes it.
    EXPECT_FALSE(engine::Log::Contains("Room notice goes to SnlCheckPlayer"));
    // At a random table it is passed on wherever the device is; with no waiting room here it refreshes
    // nothing and breaks nothing.
    handover::OnlineSelectionHandOver::gameSelectedName = "1";
    // Leaving raises the same kind of notice as entering, so the peer need not join again; only
    // the selected game differs from the first half.
    peer->LeaveRoom(false);
    e.RunFrames(5);
    EXPECT_TRUE(engine::Log::Contains("Room notice goes to SnlCheckPlayer"));
    EXPECT_EQ(e.sceneName(), "MenuScene");
}

TEST_F(LaunchTest, ConnectionLineSaysWhereTheRoomServiceStands) {
    EXPECT_EQ(driver.TextOf(*e.FindPath("Canvas/RoomConnection")), "Online");
    const std::string server = "127.0.0.1:5055";
    using S = room::ClientState;
    using C = room::DisconnectCause;
    struct Case {
        S state;
        C cause;
        const char* line;
    };
    const Case cases[] = {
        {S::Connecting, C::None, "Connecting to 127.0.0.1:5055..."},
        {S::Disconnected, C::ConnectFailed, "Cannot reach the server at 127.0.0.1:5055"},
        {S::Disconnected, C::Timeout, "Cannot reach the server at 127.0.0.1:5055"},
        {S::Disconnected, C::NotAuthenticated,
         "The server at 127.0.0.1:5055 refused: not logged in to its game backend"},
        {S::Disconnected, C::InvalidApplication,
         "The server at 127.0.0.1:5055 refused: it does not serve this version of the app"},
        {S::Disconnected, C::ServerFull, "The server at 127.0.0.1:5055 is full. Try again later"},
        {S::Disconnected, C::ClientDisconnect, "Offline"},
        {S::Disconnected, C::None, "Offline"},
        {S::InRoom, C::None, "Online"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::ConnectionLine::LineFor(c.state, c.cause, server), c.line)
            << room::ToString(c.cause);
    }
}

TEST_F(LaunchTest, ModeLineSaysWhatEachModeDoes) {
    struct Case {
        const char* button;
        ShellState::GameMode mode;
        const char* starts;
    };
    for (const Case& c : {Case{"Master", ShellState::GameMode::Master, "Master: only even rolls move"},
                          Case{"Quick", ShellState::GameMode::Quick, "Quick:"},
                          Case{"Classic", ShellState::GameMode::Classic, "Classic:"}}) {
        ASSERT_TRUE(Tap(std::string("Online/ModeRow/") + c.button));
        EXPECT_EQ(ShellState::Instance().mode, c.mode);
        // rfind with position 0 can match only at the very start, so it returns 0 when the line
        // begins with the expected words and npos otherwise, even if they appear further on.
        EXPECT_EQ(driver.TextOf(*e.FindPath("Canvas/Online/ModeRow/ModeInfo")).rfind(c.starts, 0), 0u);
    }
}

}  // namespace
