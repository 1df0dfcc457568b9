// The victory screen pays the local player by the game that ended: the games against computer players that
// a random table turned into, and the online game of a private room.
#include <gtest/gtest.h>

#include "handover/SnlResult.h"
#include "online_snl/VictoryController.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Object.h"
#include "rules/snl/Digest.h"
#include "rules/snl/FairDice.h"
#include "tests/online_snl/OnlineSnlFixture.h"

namespace {

// Each row fills the hand-over data that a finished game leaves behind, loads the victory scene
// and follows the prize from the screen to the profile and the coin ledger. Computer games hand
// over an SnlResult with the finishing order, while the private room is read from the static
// winner fields of MultiPlayerGameManager. The hand-over must be complete before the scene is
// loaded. The last steps tap Home and check that the room has been left.
struct VictoryCase {
    const char* name;
    const char* game;  // gameSelectedName
    bool isAi;
    std::vector<std::string> finishers;  // a computer game's order; an online game's winner: "me" or "other"
    int placesShown;
    bool secondShown;
    const char* firstAmount;
    const char* secondAmount;
    int64_t paid;
    int twoPlayerWins, fourPlayerWins;
};

// The fixture's stake is 500, so first place shows 1000, and second place shows 500 once three of
// four seats have finished. The local player is "blue" in a computer game: finishing second of
// four pays 500 but counts no win. With a single finisher at a table of four, blue is still paid
// 1000 while neither win counter moves.
const VictoryCase kCases[] = {
    {"TwoSeatsWonByThePlayer", "1", true, {"blue"}, 1, false, "1000", "0", 1000, 1, 0},
    {"TwoSeatsLost", "1", true, {"yellow"}, 1, false, "1000", "0", 0, 0, 0},
    {"FourSeatsWonByThePlayer", "2", true, {"blue", "red", "green"}, 3, true, "1000", "500", 1000, 0, 1},
    {"FourSeatsThePlayerSecond", "2", true, {"red", "blue", "green"}, 3, true, "1000", "500", 500, 0, 0},
    {"FourSeatsThePlayerThird", "2", true, {"red", "green", "blue"}, 3, true, "1000", "500", 0, 0, 0},
    {"FourSeatsOneFinisherIsNoWin", "2", true, {"blue"}, 1, false, "1000", "0", 1000, 0, 0},
    {"OnlineWonOnThisDevice", "SnlPrivateRoom", false, {"me"}, 1, false, "1000", "0", 1000, 1, 0},
    {"OnlineLostOnThisDevice", "SnlPrivateRoom", false, {"other"}, 1, false, "1000", "0", 0, 0, 0},
    // A private room after computer games: the selection decides, not the computer flag.
    {"OnlineAfterAComputerGame", "SnlPrivateRoom", true, {"me"}, 1, false, "1000", "0", 1000, 1, 0},
    {"RandomTableWithoutComputers", "1", false, {"blue"}, 0, false, "0", "0", 0, 0, 0},
    {"GameOnOneDevice", "", false, {"blue"}, 0, false, "0", "0", 0, 0, 0},
};

// Doubling the distance between centres avoids halving the sizes. Two boxes 100 wide with centres
// 100 apart give 200 < 200, which is false, so boxes that only touch do not overlap. Both axes
// must overlap.
bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return std::abs(a.center.x - b.center.x) * 2 < a.size.x + b.size.x &&
           std::abs(a.center.y - b.center.y) * 2 < a.size.y + b.size.y;
}

// The shown avatars, their rank labels and the prize panels, none drawn over another.
void ExpectNoOverlapAmong(const std::vector<engine::Object*>& shown) {
    std::vector<std::pair<std::string, engine::UiRect>> rects;
    for (engine::Object* o : shown) {
        rects.emplace_back(o->name(), engine::RectOf(*o));
        // A prize panel's rank sits inside the panel; an avatar's hangs below it.
        engine::Object* rank = o->Child("Rank");
        if (rank && o->name().find("Prize") == std::string::npos) {
            rects.emplace_back(o->name() + "/Rank", engine::RectOf(*rank));
        }
    }
    // Starting j after i compares each pair once and never a box with itself. An avatar is also
    // compared with its own rank label.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
                << rects[i].first << " and " << rects[j].first;
        }
    }
}

class VictoryControllerTest : public OnlineSnlFixture, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(VictoryControllerTest, ShowsThePrizesAndPaysOnlyTheLocalWinner) {
    const VictoryCase& c = GetParam();
    // SetUp selected the private room, so each row must replace that selection before the scene
    // loads.
    handover::OnlineSelectionHandOver::gameSelectedName = c.game;
    handover::SnlRoomHandOver::isAi = c.isAi;
    // Set for the online rows as well, so the ledger check below proves that they are booked under
    // the room's own match id and not this one.
    handover::SnlRoomHandOver::Instance->match = "m-test";
    if (std::string(c.game) == "SnlPrivateRoom") {
        // Winners are given by actor number: this device is the room's creator, actor 1, and the
        // friend is actor 2.
        const bool mine = c.finishers[0] == "me";
        SNLMain::MultiPlayerGameManager::winnerSprite = {"avatar_9"};
        SNLMain::MultiPlayerGameManager::winner_Id = {mine ? 1 : 2};
        SNLMain::MultiPlayerGameManager::matchId = "room-4242_snl";
    } else {
        // Pictures follow the finishing order: avatar_10 for the first, avatar_11 for the second,
        // avatar_12 for the third.
        handover::SnlResult result;
        result.winnerPlayer = c.finishers;
        for (size_t i = 0; i < c.finishers.size(); ++i) {
            result.winnerSprite.push_back("avatar_" + std::to_string(10 + i));
        }
        result.selectedGame = std::string(c.game) == "2" ? 4 : 2;
        handover::SnlResultHandOver::Instance = result;
    }
    // The device of the room's creator (actor 1).
    scoped.emplace(*master);
    // The scene is loaded without OpenDevice, so no pump services the clients and the peer pointer
    // stays null, which TearDown allows for.
    e = std::make_unique<engine::Engine>();
    scenes::RegisterAllScenes();
    driver = std::make_unique<harness::Driver>(*e);
    std::string error;
    ASSERT_TRUE(driver->Load("scene_Victory", error)) << error;

    auto* prizes = e->FindFirst<SNLMain::VictoryController>(true);
    ASSERT_NE(prizes, nullptr);
    // Places fill from the front: three finishers show all three avatars, although only two prize
    // panels exist.
    for (int place = 0; place < 3; ++place) {
        EXPECT_EQ(prizes->checkWinner[place]->activeSelf(), place < c.placesShown) << "place " << place + 1;
    }
    EXPECT_EQ(prizes->first->activeSelf(), c.placesShown > 0);
    EXPECT_EQ(prizes->second->activeSelf(), c.secondShown);
    // The avatars stand where the trophy was.
    EXPECT_EQ(prizes->trophy->activeSelf(), c.placesShown == 0);
    std::vector<engine::Object*> shown;
    for (engine::Object* o : {prizes->checkWinner[0], prizes->checkWinner[1], prizes->checkWinner[2],
                              prizes->first, prizes->second}) {
        // Hidden objects are left out, as they may share a spot with a shown one.
        if (o->activeSelf()) {
            shown.push_back(o);
        }
    }
    ExpectNoOverlapAmong(shown);
    if (c.placesShown > 0) {
        EXPECT_EQ(harness::Driver::TextOf(*prizes->first->ChildAt(1)), c.firstAmount);
        const std::string expectedPicture =
            std::string(c.game) == "SnlPrivateRoom" ? "avatar_9" : "avatar_10";
        EXPECT_EQ(harness::Driver::Dump(*prizes->checkWinner[0])["sprite"], expectedPicture);
    }
    // The rows that show a second prize are also the ones with three finishers, so the third
    // avatar can be checked here.
    if (c.secondShown) {
        EXPECT_EQ(harness::Driver::TextOf(*prizes->second->ChildAt(1)), c.secondAmount);
        EXPECT_EQ(harness::Driver::Dump(*prizes->checkWinner[2])["sprite"], "avatar_12");
    }
    // The amount the controller reports and the change in the profile are checked separately, so a
    // prize that is shown but never credited fails.
    EXPECT_EQ(prizes->paid(), c.paid);
    EXPECT_EQ(Balance(), kStartCoins + c.paid);
    ProfileStore& profile = ShellState::Instance().profile;
    EXPECT_EQ(profile.GetTwoPlayerWins(), c.twoPlayerWins);
    EXPECT_EQ(profile.GetFourPlayerWins(), c.fourPlayerWins);
    // A payment makes exactly one ledger row. Where nothing is won there must be no row at all,
    // not a row of zero coins. The rows are shared with the fixture, so they stay readable after
    // the ledger itself was moved into the profile.
    if (c.paid > 0) {
        ASSERT_EQ(coins->size(), 1u);
        EXPECT_EQ(coins->front().reason, shell::CoinReason::Payout);
        EXPECT_EQ(coins->front().match, std::string(c.game) == "SnlPrivateRoom" ? "room-4242_snl" : "m-test");
    } else {
        EXPECT_TRUE(coins->empty());
    }

    // Leaving the screen leaves the room, keeping the place.
    ASSERT_TRUE(driver->Tap("Canvas/Home", error)) << error;
    // The scene is read after one more frame, which lets the change asked for by the tap take
    // place.
    e->Frame();
    EXPECT_EQ(e->sceneName(), "MenuScene");
    EXPECT_FALSE(master->InRoom());
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, VictoryControllerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The victory screen of an online game checks every roll the device saw against the seed the server revealed:
// "Dice verified", or a warning that says which roll (or the seed) does not match. When the server took the
// stakes, the device pays nothing itself.
TEST_F(OnlineSnlFixture, TheVictoryScreenChecksTheServersDice) {
    using Game = SNLMain::MultiPlayerGameManager;
    const std::string seed(SNLMain::FairDice::kSeedBytes, '\x21');
    const SNLMain::FairDice dice(seed);
    std::vector<SNLMain::SeenRoll> honest;
    for (std::uint64_t n = 0; n < 12; ++n) {
        const bool onStart = n < 3;
        honest.push_back(
            {n, onStart,
             dice.Roll(n, onStart ? SNLMain::OnlineStartTable() : SNLMain::OnlineEnteredTable())});
    }
    auto changed = honest;
    changed[4].value = changed[4].value == 6 ? 1 : changed[4].value + 1;
    struct Case {
        const char* what;
        std::vector<SNLMain::SeenRoll> rolls;
        std::string revealed;  // hex; empty: the seed never came
        const char* shown;
    };
    const Case cases[] = {
        {"honest", honest, dice.SeedHex(), "Dice verified"},
        {"a changed roll", changed, dice.SeedHex(), "Warning: dice not verified (roll 5 showed "},
        {"another seed", honest, SNLMain::FairDice(std::string(32, '\x22')).SeedHex(),
         "Warning: dice not verified (the revealed seed does not match the hash"},
        {"no seed", honest, "", "Warning: dice not verified (the server has not revealed its dice seed)"},
    };
    scoped.emplace(*master);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
        Game::winnerSprite = {"avatar_9"};
        Game::winner_Id = {1};
        Game::diceCommitment = dice.Commitment();
        Game::serverStake = kStake;  // the server took the stakes and pays
        Game::seenRolls = c.rolls;
        Game::serverResult.reset();
        if (!c.revealed.empty()) {
            Game::serverResult = SNLMain::MatchResult{0, SNLMain::MatchEnd::kFinish, c.revealed, -1, ""};
        }
        engine::Log::ClearMemory();
        e = std::make_unique<engine::Engine>();
        scenes::RegisterAllScenes();
        driver = std::make_unique<harness::Driver>(*e);
        std::string error;
        ASSERT_TRUE(driver->Load("scene_Victory", error)) << error;
        auto* prizes = e->FindFirst<SNLMain::VictoryController>(true);
        ASSERT_NE(prizes, nullptr);
        ASSERT_TRUE(prizes->diceCheck->activeSelf());
        EXPECT_EQ(harness::Driver::TextOf(*prizes->diceCheck).rfind(c.shown, 0), 0u)
            << harness::Driver::TextOf(*prizes->diceCheck);
        EXPECT_EQ(engine::Log::Contains("Online game: dice not verified: "), std::string(c.what) != "honest");
        EXPECT_EQ(prizes->paid(), 0) << "the server pays";
        EXPECT_EQ(Balance(), kStartCoins);
        driver.reset();
        e.reset();
    }
}

}  // namespace
