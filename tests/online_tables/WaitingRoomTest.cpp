// The waiting rooms against a raw second device on the in-process hub: the avatar exchange and its answer,
// the board the creator draws, event content of the wrong shape, the random table's road.
#include <gtest/gtest.h>

#include <set>

#include "handover/ChessRoom.h"
#include "handover/OnlineSelection.h"
#include "handover/SnlResult.h"
#include "handover/SnlRoom.h"
#include "handover/SnlSelection.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "online_snl/MultiplayerRoomWaiting.h"
#include "online_snl/SnlRoomEvents.h"
#include "online_snl/VictoryController.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/online/RoomListenerComponent.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/PlayerScript.h"
#include "tests/online_tables/HubFixture.h"

namespace {

using room::Value;

class WaitingRoomTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        ASSERT_TRUE(Load("MenuScene"));
        e.RunFrames(3);
        ConnectPeer("Bob");
    }
    std::string Sprite(const std::string& path) {
        engine::Object* o = e.FindIncludingInactive(path);
        return o ? o->Get<engine::Image>()->sprite : "(none)";
    }
    int PeerEvents(std::uint8_t code) {
        int n = 0;
        for (const auto& ev : peerNotices->events) {
            n += ev.code == code;
        }
        return n;
    }
    // The raw device has made a private room; this device joins it by the code.
    void JoinPeersRoom(const std::string& game, const std::string& room, const std::string& scene,
                       const room::Value::Map& properties = {}) {
        room::RoomOptions o;
        o.maxPlayers = 2;
        o.customProperties = properties;  // as the creator's waiting room set them
        ASSERT_TRUE(peer->CreateRoom(room, o));
        e.RunFrames(3);
        handover::OnlineSelectionHandOver::gameSelectedName = game;
        ASSERT_TRUE(client->JoinRoom(room));
        ASSERT_TRUE(WaitScene(scene));
        e.RunFrames(3);
    }
    // This device makes the room of the selected game, as the menu would, and waits for its waiting room.
    void CreateOwnRoom(const std::string& game, const std::string& room, const std::string& scene) {
        handover::OnlineSelectionHandOver::gameSelectedName = game;
        room::RoomOptions o;
        o.maxPlayers = 2;
        ASSERT_TRUE(client->CreateRoom(room, o));
        ASSERT_TRUE(WaitScene(scene));
    }
    MultiplayerRoomWaiting* Snl() { return e.FindFirst<MultiplayerRoomWaiting>(); }
};

TEST_F(WaitingRoomTest, TheCreatorsLostAvatarIsAnsweredAndBadEventsChangeNothing) {
    // The raw device plays the creator whose first event 10 went out before this device listened.
    JoinPeersRoom("SnlPrivateRoom", "5_snl", "Snl_GameWaiting");
    ASSERT_NE(Snl(), nullptr);
    // The screen shows only the part of the room name before the underscore, "5" of "5_snl". That
    // is the code a friend types.
    EXPECT_EQ(driver.TextOf(*e.FindIncludingInactive("RoomId")), "5");
    EXPECT_FALSE(e.FindIncludingInactive("Play")->activeSelf()) << "only the creator starts the game";
    // The peer is a bare client without a waiting room and answers nothing by itself, so this
    // count moves only when this device sends.
    EXPECT_EQ(PeerEvents(10), 1) << "this device shows its avatar on entering";
    // Kept to compare with later, so that the check does not depend on what the slot shows before
    // an avatar arrives.
    const std::string before = Sprite("p1");

    struct Bad {
        std::uint8_t code;
        Value::Array content;
    };
    const auto text = [](const char* t) { return Value(std::string(t)); };
    // Event 10 carries a player index and a sprite name. Event 15 carries a board number and
    // fifteen numbers, each followed by an underscore. Each row breaks one rule and keeps the rest
    // valid, so it can only be refused for the reason beside it. The fourth row is well formed,
    // but the creator who sends it is player 0 and may not speak for player 1.
    const Bad bad[] = {
        {10, {Value(0)}},                                                // too short
        {10, {text("0"), text("avatar_5")}},                             // index not an integer
        {10, {Value(0), Value(5)}},                                      // avatar not a string
        {10, {Value(1), text("avatar_5")}},                              // another player's index
        {15, {Value(1), Value(3)}},                                      // pattern not a string
        {15, {Value(1), text("0_1_2_3_4_5_6_7_8_9_10_11_12_13_25_")}},   // out of range
        {15, {Value(1), text("0_1_2_3_4_5_6_7_8_9_10_11_12_13_13_")}},   // repeated
        {15, {Value(1), text("0_1_2_3_4_5_6_7_8_9_10_11_12_13_")}},      // 14 pieces
        {15, {Value(1), text("-1_1_2_3_4_5_6_7_8_9_10_11_12_13_14_")}},  // negative
        {15, {Value(9), text("0_1_2_3_4_5_6_7_8_9_10_11_12_13_14_")}},   // no such board
    };
    for (const Bad& b : bad) {
        peer->RaiseEvent(b.code, b.content);
    }
    e.RunFrames(5);
    EXPECT_EQ(Sprite("p1"), before);
    EXPECT_TRUE(Snl()->MultiplayerSnlPatter.empty());
    ASSERT_TRUE(MultiplayerRoomWaiting::Instance.has_value());
    EXPECT_TRUE(MultiplayerRoomWaiting::Instance->MultiplayerSnlPatter.empty())
        << "no bad pattern is handed on";
    // A refused event must not end the listening, or the good board and avatar that follow would
    // go unheard.
    EXPECT_TRUE(Snl()->listener->IsListening());

    // A good board, with empty and non-numeric pieces skipped.
    peer->RaiseEvent(15, {Value(2), text("4_x_18__0_1_2_3_5_6_7_8_9_10_11_12_13_")});
    // Splitting at the underscores yields "4", "x", "18", an empty piece, "0" and so on. Dropping
    // "x" and the empty piece leaves exactly fifteen numbers in the order sent. 18 is the highest
    // number in the list and is accepted.
    e.RunFrames(3);
    EXPECT_EQ(MultiplayerRoomWaiting::currentBoardSelected, 2);
    EXPECT_EQ(MultiplayerRoomWaiting::Instance->MultiplayerSnlPatter,
              (std::vector<int32_t>{4, 18, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // An avatar no sprite carries gives a random one, never the last; this device answers once.
    peer->RaiseEvent(10, {Value(0), text("dragon")});
    e.RunFrames(3);
    // The replacement is random, so the test records what came up and checks only its prefix and
    // that it is not avatar_15. Later comparisons use the recorded name.
    const std::string shown = Sprite("p1");
    EXPECT_EQ(shown.rfind("avatar_", 0), 0u);
    EXPECT_NE(shown, "avatar_15");
    EXPECT_EQ(MultiplayerRoomWaiting::playerSprite[0], shown);
    EXPECT_EQ(PeerEvents(10), 2) << "the creator now has this device's avatar although it missed the first";
    // The board event left the listening on, and the creator's avatar is what ends it. This is
    // also why the answer goes out only once.
    EXPECT_FALSE(Snl()->listener->IsListening());
    // Listening has ended: a later event 10 changes nothing and is not answered again.
    peer->RaiseEvent(10, {Value(0), text("avatar_2")});
    e.RunFrames(3);
    EXPECT_EQ(Sprite("p1"), shown);
    EXPECT_EQ(PeerEvents(10), 2);
}

TEST_F(WaitingRoomTest, TheCreatorDrawsTheBoardAndSendsItWithItsAvatarWhenTheFriendArrives) {
    // The selection and the table's type, mode and stake have to be in place before the room is
    // created, because the waiting room reads them as its scene opens.
    handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
    ShellState::Instance().type = ShellState::TableType::Private;
    ShellState::Instance().mode = ShellState::GameMode::Master;
    ShellState::Instance().payoutCoins = 500;
    ASSERT_TRUE(client->CreateRoom("9_snl"));
    ASSERT_TRUE(WaitScene("Snl_GameWaiting"));
    e.RunFrames(3);
    // The room property the waiting room writes (nothing reads it back).
    const auto& properties = client->CurrentRoom()->options.customProperties;
    // Asserted first, because at() throws when the key is missing.
    ASSERT_EQ(properties.count("snl"), 1u);
    // The value is the game name, the mode, the table type, an underscore and the stake put
    // together: "SnlPrivateRoom", "Master", "Private", "_" and "500".
    EXPECT_EQ(properties.at("snl").AsString(), "SnlPrivateRoomMasterPrivate_500");
    EXPECT_EQ(MultiplayerRoomWaiting::Instance->GameType, handover::GameMode::Master);
    // The pointer is used until the end of the test, which works because the waiting scene stays
    // loaded throughout. For the creator Play is judged by interactable, whereas on the joining
    // device the object itself is inactive.
    auto* play = e.FindIncludingInactive("Play")->Get<engine::Button>();
    EXPECT_FALSE(play->interactable);
    EXPECT_EQ(Sprite("p2"), "busy");
    ASSERT_TRUE(peer->JoinRoom("9_snl"));
    e.RunFrames(5);
    EXPECT_TRUE(play->interactable);
    // Exactly one of each, so the board is not sent twice. The assertion also guarantees that the
    // loop below finds an event and board is not null when it is dereferenced.
    ASSERT_EQ(PeerEvents(15), 1);
    ASSERT_EQ(PeerEvents(10), 1);
    const room::EventData* board = nullptr;
    for (const auto& ev : peerNotices->events) {
        if (ev.code == 15) {
            board = &ev;
        }
    }
    // The content is read with the decoder of the game and the peer's view of the roles, so the
    // test fails if the creator sends something that a receiving device would refuse.
    auto decoded = SNLMain::DecodeBoardPattern(*board, online::RolesOf(*peer));
    ASSERT_TRUE(decoded) << decoded.refusal();
    // The set drops repeats, so a size of 15 means that no number was drawn twice. Its last
    // element is the highest number drawn.
    const std::set<int32_t> distinct(decoded->pattern.begin(), decoded->pattern.end());
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_LE(*distinct.rbegin(), 18) << "19 is never drawn";
    // Compared as lists: the friend must get the same numbers in the same order as the creator
    // keeps for its own game.
    EXPECT_EQ(decoded->pattern, MultiplayerRoomWaiting::Instance->MultiplayerSnlPatter);
    // The friend leaves before Play: the creator's Play is off again, the slot searches.
    peer->LeaveRoom(false);
    e.RunFrames(5);
    EXPECT_FALSE(play->interactable);
    EXPECT_EQ(Sprite("p2"), "busy");
}

TEST_F(WaitingRoomTest, ARandomTableGoesToComputerPlayersAfterSevenSecondsEvenWithSomebodyIn) {
    ShellState::Instance().payoutCoins = 500;
    CreateOwnRoom("1", "31snl", "Snl_GameWaiting");
    ASSERT_TRUE(peer->JoinRoom("31snl"));
    e.RunFor(6.5);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 5000) << "leaving now would cost nothing";
    e.RunFor(1.0);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 4500);
    EXPECT_FALSE(client->CurrentRoom()->options.isOpen);
    ASSERT_TRUE(WaitScene("Scene_GamePlay_AI", 5));
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 4500) << "the stake is taken once";
    EXPECT_TRUE(MultiplayerRoomWaiting::isAi);
    ASSERT_EQ(MultiplayerRoomWaiting::selectAiSprite.size(), 2u);
    EXPECT_EQ(MultiplayerRoomWaiting::selectAiSprite[0], "avatar_3");
    EXPECT_NE(MultiplayerRoomWaiting::selectAiSprite[1], "avatar_15");
    ASSERT_TRUE(handover::SnlSelectionHandOver::gameSelection.has_value());
    EXPECT_EQ(handover::SnlSelectionHandOver::gameSelection->GameName, "2pComp");
    EXPECT_TRUE(handover::SnlSelectionHandOver::gameSelection->isAI);
    EXPECT_EQ(MultiplayerRoomWaiting::Instance->payout, 500);
    EXPECT_FALSE(MultiplayerRoomWaiting::Instance->match.empty());
}

// Plays the computer-player game to its end, tapping the player's (blue) die whenever it may roll.
bool PlayToTheEnd(engine::Engine& e, harness::Driver& driver) {
    // The condition also does the playing: whenever it is evaluated it taps the die if it is the
    // player's turn, then reports whether the game scene has been left. The limit is four hours of
    // engine time, and false comes back if the game has not ended by then.
    return e.RunUntil(
        [&] {
            // Fetched anew at each call, because the manager may not exist yet or may be gone with
            // its scene. A pointer kept from an earlier call could dangle.
            SNLMain::GameManager* gm = SNLMain::GameManager::Running();
            if (gm && gm->currentPlayer == 0 && !gm->allDiceButton.empty() &&
                gm->allDiceButton[0]->interactable) {
                std::string error;
                // The result of the tap is not looked at. If it had no effect, the die can still
                // be rolled and a later call taps it again.
                driver.Tap(gm->allDiceButton[0]->object().Path(), error);
            }
            return e.sceneName() != "Scene_GamePlay_AI";
        },
        4 * 3600);
}

TEST_F(WaitingRoomTest, TheComputerGameOfARandomTablePaysTheFinishOnTheVictoryScene) {
    for (const char* game : {"1", "2"}) {
        SCOPED_TRACE(game);
        ShellState::Instance().profile.Reset({"Ann", 5000});
        ASSERT_TRUE(Load("MenuScene"));
        ShellState::Instance().payoutCoins = 500;
        handover::OnlineSelectionHandOver::gameSelectedName = game;
        room::RoomOptions o;
        o.maxPlayers = game[0] == '1' ? 2 : 4;
        ASSERT_TRUE(client->CreateRoom(std::string(game) + "77snl", o));
        ASSERT_TRUE(WaitScene("Scene_GamePlay_AI", 15));
        EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 4500);
        ASSERT_TRUE(PlayToTheEnd(e, driver));
        ASSERT_EQ(e.sceneName(), "scene_Victory");
        e.RunFrames(2);
        const auto& order = handover::SnlResultHandOver::Instance->winnerPlayer;
        ASSERT_EQ(order.size(), game[0] == '1' ? 1u : 3u);
        const long long prize = order[0] == "blue" ? 1000 : (game[0] == '2' && order[1] == "blue") ? 500 : 0;
        EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 4500 + prize) << "first: " << order[0];
        EXPECT_EQ(driver.TextOf(*e.FindPath("Canvas/FirstPrize/Amount")), "1000");
        EXPECT_EQ(e.FindPath("Canvas/SecondPrize")->activeSelf(), game[0] == '2');
        // The interstitial that opens with the result lies over it: the player closes it first.
        auto shown = [&](const char* path) {
            engine::Object* o = e.FindPath(path);
            return o && o->activeInHierarchy();
        };
        if (shown("AdNetworkA/AdInterstitial")) {
            ASSERT_TRUE(e.RunUntil([&] { return shown("AdNetworkA/AdInterstitial/Close"); }, 10));
            ASSERT_TRUE(Tap("AdNetworkA/AdInterstitial/Close"));
        }
        ASSERT_TRUE(Tap("Canvas/Home"));
        ASSERT_TRUE(WaitScene("MenuScene"));
        EXPECT_FALSE(client->InRoom()) << "the room is left on the way back";
    }
}

// The prizes by the finishing order, as the victory scene pays them.
TEST_F(WaitingRoomTest, VictoryPrizesFollowTheFinishingOrder) {
    // paid is the amount added to 4500, second tells whether the second prize is shown, and the
    // last two are the win counts expected after the scene.
    struct Case {
        const char* game;
        std::vector<std::string> order;
        long long paid;
        bool second;
        int twoWins, fourWins;
    };
    // The prizes follow the order alone, twice the stake for first place and the stake for second,
    // whichever of the two tables it is. A win is counted only when the length of the list fits
    // the table as well: one name for "1", three for "2". So blue first of three in game "1" is
    // paid 1000 but counts no win, and neither does a lone blue in game "2".
    const Case cases[] = {
        {"1", {"blue"}, 1000, false, 1, 0},
        {"1", {"red"}, 0, false, 0, 0},
        {"1", {"blue", "red", "green"}, 1000, true, 0, 0},
        {"2", {"blue", "red", "green"}, 1000, true, 0, 1},
        {"2", {"red", "blue", "green"}, 500, true, 0, 0},
        {"2", {"red", "green", "blue"}, 0, true, 0, 0},
        {"2", {"blue"}, 1000, false, 0, 0},
        {"SnlPrivateRoom", {"blue"}, 0, false, 0, 0},  // the online game's own result pays there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " first " + c.order[0]);
        // Reset clears the win counts along with the balance. The expected counts are therefore
        // those of one case and not a running total.
        ShellState::Instance().profile.Reset({"Ann", 4500});
        handover::OnlineSelectionHandOver::gameSelectedName = c.game;
        handover::SnlRoomHandOver::isAi = true;
        // The game is not played here. The room with its stake of 500 and the finishing order are
        // handed over directly, and this must happen before the scene loads and pays.
        handover::SnlRoomHandOver::Instance = handover::SnlRoom{handover::GameMode::Classic, 500, {}, "m-1"};
        handover::SnlResultHandOver::Instance =
            handover::SnlResult{c.order, {"avatar_1", "avatar_2", "avatar_3"}, 4};
        ASSERT_TRUE(Load("scene_Victory"));
        e.RunFrames(2);
        ProfileStore& profile = ShellState::Instance().profile;
        EXPECT_EQ(profile.GetCoins(), 4500 + c.paid);
        EXPECT_EQ(profile.GetTwoPlayerWins(), c.twoWins);
        EXPECT_EQ(profile.GetFourPlayerWins(), c.fourWins);
        const bool prizes = std::string(c.game) != "SnlPrivateRoom";
        EXPECT_EQ(e.FindPath("Canvas/FirstPrize")->activeSelf(), prizes);
        EXPECT_EQ(e.FindPath("Canvas/SecondPrize")->activeSelf(), prizes && c.second);
        if (prizes && c.second) {
            EXPECT_EQ(driver.TextOf(*e.FindPath("Canvas/SecondPrize/Amount")), "500");
        }
    }
    // A game of people on one device (no random table) shows and pays nothing.
    handover::SnlRoomHandOver::isAi = false;
    // Apart from isAi this is the set-up of the first case: the last pass handed over blue as the
    // winner and a stake of 500. With the flag on, that paid 1000.
    handover::OnlineSelectionHandOver::gameSelectedName = "1";
    ShellState::Instance().profile.Reset({"Ann", 4500});
    ASSERT_TRUE(Load("scene_Victory"));
    e.RunFrames(2);
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 4500);
    EXPECT_FALSE(e.FindPath("Canvas/FirstPrize")->activeSelf());
}

TEST_F(WaitingRoomTest, ChessWaitingRoomExchangesAvatarAndNameAndRefusesBadContent) {
    ShellState::Instance().type = ShellState::TableType::Private;
    ShellState::Instance().payoutCoins = 500;  // the joiner's own stepper: the creator's stake counts
    JoinPeersRoom("ChessPrivateRoom", "12_chess", "HomeScreen",
                  {{"chess", Value("ChessPrivateRoomClassicPrivate_100")}});
    EXPECT_EQ(client->CurrentRoom()->options.customProperties.at("chess").AsString(),
              "ChessPrivateRoomClassicPrivate_100")
        << "the joiner leaves the creator's stake alone";
    EXPECT_EQ(handover::ChessRoomHandOver::Instance->payout, 100);
    EXPECT_EQ(driver.TextOf(*e.FindIncludingInactive("Stake")), "Stake 100");
    auto* waiting = e.FindFirst<MultiPlayerChess::MultiplayerRoomWatingChess>();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->Serves());
    EXPECT_TRUE(e.FindIncludingInactive("Waiting")->activeSelf());
    EXPECT_EQ(PeerEvents(10), 1);
    const auto text = [](const char* t) { return Value(std::string(t)); };
    peer->RaiseEvent(10, {Value(0), text("avatar_5")});  // no name
    peer->RaiseEvent(10, {Value(0), text("avatar_5"), Value(3)});
    peer->RaiseEvent(10, {Value(0), Value(5), text("Bob")});
    e.RunFrames(3);
    EXPECT_EQ(MultiPlayerChess::MultiplayerRoomWatingChess::player1, "");
    EXPECT_TRUE(waiting->listener->IsListening());
    peer->RaiseEvent(10, {Value(0), text("avatar_5"), text("Bob")});
    e.RunFrames(3);
    EXPECT_EQ(MultiPlayerChess::MultiplayerRoomWatingChess::player1, "Bob");
    EXPECT_EQ(MultiPlayerChess::MultiplayerRoomWatingChess::playerSprite[0], "avatar_5");
    EXPECT_EQ(MultiPlayerChess::MultiplayerRoomWatingChess::player2, "Ann");
    EXPECT_EQ(Sprite("p1"), "avatar_5");
    EXPECT_EQ(PeerEvents(10), 2) << "answered once";
    EXPECT_FALSE(waiting->listener->IsListening());
}

TEST_F(WaitingRoomTest, AChessJoinerWhoCannotCoverTheRoomsStakeIsToldAndLeaves) {
    ShellState::Instance().type = ShellState::TableType::Private;
    ShellState::Instance().payoutCoins = 100;
    ASSERT_LT(ShellState::Instance().profile.GetCoins(), 50000);
    JoinPeersRoom("ChessPrivateRoom", "13_chess", "HomeScreen",
                  {{"chess", Value("ChessPrivateRoomClassicPrivate_50000")}});
    EXPECT_EQ(driver.TextOf(*e.FindIncludingInactive("Stake")), "Stake 50K");
    EXPECT_TRUE(e.FindIncludingInactive("NotEnoughCoins")->activeSelf());
    EXPECT_FALSE(client->InRoom()) << "out of the room before the game can start";
    std::string error;
    ASSERT_TRUE(driver.Tap("NotEnoughCoins/Box/Ok", error)) << error;
    ASSERT_TRUE(WaitScene("MenuScene"));
}

TEST_F(WaitingRoomTest, TheChessCreatorFixesTheStakeAndShowsIt) {
    ShellState::Instance().type = ShellState::TableType::Private;
    ShellState::Instance().payoutCoins = 5000;
    CreateOwnRoom("ChessPrivateRoom", "14_chess", "HomeScreen");
    e.RunFrames(3);
    EXPECT_EQ(driver.TextOf(*e.FindIncludingInactive("Stake")), "Stake 5K");
    ASSERT_TRUE(peer->JoinRoom("14_chess"));
    e.RunFrames(3);
    EXPECT_EQ(peer->CurrentRoom()->options.customProperties.at("chess").AsString(),
              "ChessPrivateRoomClassicPrivate_5000");
}

TEST_F(WaitingRoomTest, ChessHomeFromTheMenuShowsNoWaitingRoomAndCarriesNoStake) {
    // Filled in on purpose, so that the last check shows the scene clearing the value and not
    // merely leaving it empty.
    handover::ChessRoomHandOver::Instance = handover::ChessRoom{1000};  // left by an earlier table
    ASSERT_TRUE(Load("HomeScreen"));
    e.RunFrames(3);
    auto* waiting = e.FindFirst<MultiPlayerChess::MultiplayerRoomWatingChess>(true);
    ASSERT_NE(waiting, nullptr);
    // No room has been joined, so the component is in the scene but has nothing to serve.
    EXPECT_FALSE(waiting->Serves());
    EXPECT_FALSE(e.FindIncludingInactive("Waiting")->activeSelf());
    // An old stake of 1000 left here would be carried into a game started from the menu, for which
    // nothing was staked.
    EXPECT_FALSE(handover::ChessRoomHandOver::Instance.has_value());
}

}  // namespace

namespace {

// The joiner of a private room plays for the stake its creator fixed, whatever its own stepper says: the
// waiting room shows it, checks the coins against it and hands it to the game.
TEST_F(WaitingRoomTest, TheJoinerReadsShowsAndChecksTheCreatorsStake) {
    struct Case {
        const char* property;
        int64_t coins;
        const char* shown;
        int32_t stake;  // what the game then plays for
    };
    const Case cases[] = {
        {"SnlPrivateRoomClassicPrivate_5000", 10000, "Stake 5K", 5000},
        {"SnlPrivateRoomClassicPrivate_25000", 10000, "Stake 25K: you have too few coins", 25000},
        {"SnlPrivateRoomClassicPrivate_100", 10000, "Stake 100", 100},
        {"SnlPrivateRoomClassicPrivate_123", 10000, "", 500},  // none of the stakes: the joiner's own stays
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        ShellState::Instance().type = ShellState::TableType::Private;
        ShellState::Instance().payoutCoins = 500;  // the joiner's own stepper
        const int64_t have = ShellState::Instance().profile.GetCoins();
        ShellState::Instance().profile.AddCoins(c.coins - have);
        const std::string room = std::to_string(60 + n++) + "_snl";
        room::RoomOptions o;
        o.maxPlayers = 2;
        o.customProperties = {{"snl", Value(std::string(c.property))}};
        ASSERT_TRUE(peer->CreateRoom(room, o));
        e.RunFrames(3);
        handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
        ASSERT_TRUE(client->JoinRoom(room));
        ASSERT_TRUE(WaitScene("Snl_GameWaiting"));
        e.RunFrames(3);
        EXPECT_EQ(driver.TextOf(*e.FindIncludingInactive("Stake")), c.shown);
        EXPECT_EQ(ShellState::Instance().payoutCoins, c.stake);
        ASSERT_TRUE(handover::SnlRoomHandOver::Instance);
        EXPECT_EQ(handover::SnlRoomHandOver::Instance->payout, c.stake);
        EXPECT_EQ(peer->CurrentRoom()->options.customProperties.at("snl").AsString(), c.property)
            << "the joiner leaves the creator's stake alone";
        Snl()->LeaveGame();
        peer->LeaveRoom(false);
        ASSERT_TRUE(WaitScene("MenuScene"));
        e.RunFrames(3);
    }
}

}  // namespace
