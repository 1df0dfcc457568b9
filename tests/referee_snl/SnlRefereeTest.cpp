// The Snakes and Ladders referee in the room service, fed raw room messages as devices send them: an honest
// pair plays to the end and the winner is paid from both stakes; a hostile device rolls its own number, rolls
// out of turn, walks where the roll does not take it and claims a win, and each is refused with nothing
// changed while the honest game goes on; forfeits and a refused match.
#include <gtest/gtest.h>

#include <memory>

#include "rules/snl/Digest.h"
#include "rules/snl/FairDice.h"
#include "rules/snl/OnlineGame.h"
#include "rules/snl/Pattern.h"
#include "rules/snl/RoomCodes.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "server/MemoryMatchLedger.h"
#include "server/referee/ProductReferees.h"
#include "server/referee/SnlReferee.h"

namespace {

using room::Value;
using namespace SNLMain::RoomCodes;
using server::referee::SnlReferee;

const std::string kSeed(SNLMain::FairDice::kSeedBytes, '\x42');
const std::vector<std::int32_t> kPattern = {0, 1, 17, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr std::int64_t kStake = 500;

// A device of the room: what it hears, and what an honest device sends.
struct Device : room::RoomListener {
    explicit Device(room::Hub& hub) : client(hub.CreateClient()) { client->AddListener(this); }
    ~Device() override { client->RemoveListener(this); }
    void OnEvent(const room::EventData& e) override { events.push_back(e); }
    std::vector<const room::EventData*> Heard(std::uint8_t code) const {
        std::vector<const room::EventData*> out;
        for (const room::EventData& e : events) {
            if (e.code == code) {
                out.push_back(&e);
            }
        }
        return out;
    }
    int actor() const { return client->LocalPlayer().actorNumber; }
    std::string user() const { return client->LocalPlayer().userId; }

    std::unique_ptr<room::HubClient> client;
    std::vector<room::EventData> events;
};

room::Vector3 Somewhere() {
    return {1.0f, 2.0f, 0.0f};
}

class SnlRefereeTest : public ::testing::Test {
protected:
    SnlRefereeTest() : hub_(Settings(ledger_)), mirror_(SNLMain::Board(kPattern)) {}

    static server::RoomServiceSettings Settings(std::shared_ptr<server::MemoryMatchLedger> ledger) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.ledger = ledger;
        s.referees = [](const std::string& name, const room::RoomOptions&,
                        server::RefereeRoom& room) -> std::unique_ptr<server::RoomReferee> {
            if (server::referee::GameOfRoom(name) != server::referee::RoomGame::Snl) {
                return nullptr;
            }
            return std::make_unique<SnlReferee>(room, kSeed);
        };
        return s;
    }

    void SetUp() override {
        creator_ = Join("ann");
        friend_ = Join("bob");
        ledger_->SetBalance(creator_->user(), 5000);
        ledger_->SetBalance(friend_->user(), 5000);
        creator_->client->SetCustomProperties({{"snl", Value("SnlPrivateRoomClassicPrivate_500")}});
        creator_->client->RaiseEvent(kBoardPattern, {Value(1), Value(SNLMain::PatternText(kPattern))});
        Frames(3);
    }

    std::unique_ptr<Device> Join(const std::string& nick) {
        auto d = std::make_unique<Device>(hub_);
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.nickName = nick;
        d->client->Connect(s);
        devices_.push_back(d.get());
        Frames(2);
        room::RoomOptions options;
        options.maxPlayers = 2;
        options.playerTtlMs = 300000;  // longer than the absences the tests play
        d->client->JoinOrCreateRoom("K7Q2_snl", options);
        Frames(2);
        EXPECT_TRUE(d->client->InRoom());
        return d;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (Device* d : devices_) {
                d->client->Service();
            }
            hub_.AdvanceMs(1);  // the service's loop: the ledger's answers run there
        }
    }

    void BothReady() {
        creator_->client->RaiseEvent(kGameReady, {});
        friend_->client->RaiseEvent(kGameReady, {});
        Frames(3);
    }

    Device& Holder() { return mirror_.CurrentSeat() == 0 ? *creator_ : *friend_; }
    Device& Watcher() { return mirror_.CurrentSeat() == 0 ? *friend_ : *creator_; }

    // The roll the server must give now, from the seed, as a checker would compute it.
    int ExpectedRoll() const {
        return SNLMain::FairDice(kSeed).Roll(
            rolls_, SNLMain::OnlineTableFor(mirror_.Position(mirror_.CurrentSeat())));
    }

    // One honest turn: ask, get the server's roll, walk it out as the turn holder's device does.
    SNLMain::TurnPlan HonestTurn() {
        Device& holder = Holder();
        const std::size_t rollsHeard = holder.Heard(kDiceRoll).size();
        const int expected = ExpectedRoll();
        holder.client->RaiseEvent(kRollRequest, {});
        Frames(3);
        EXPECT_EQ(holder.Heard(kDiceRoll).size(), rollsHeard + 1);
        const room::EventData* roll = holder.Heard(kDiceRoll).back();
        EXPECT_EQ(roll->sender, 0) << "the server rolls";
        EXPECT_EQ(roll->content.at(0).AsInt(), expected);
        ++rolls_;
        const SNLMain::TurnPlan plan = mirror_.Roll(expected);
        for (int block : plan.steps) {
            holder.client->RaiseEvent(kTokenStep, {Value(Somewhere()), Value(block)});
        }
        if (plan.piece >= 0) {
            const bool ladder = mirror_.board().Pieces()[static_cast<std::size_t>(plan.piece)].IsLadder();
            holder.client->RaiseEvent(ladder ? kLadderClimb : kSnakeBite,
                                      {Value(holder.actor() - 1), Value(plan.piece)});
        }
        holder.client->RaiseEvent(kTurnHandOver,
                                  {Value(Somewhere()), Value(plan.landing), Value(plan.nextSeat)});
        Frames(3);
        return plan;
    }

    // Plays honest turns until the game ends; the winner's seat.
    int PlayToTheEnd() {
        for (int turn = 0; turn < 2000; ++turn) {
            if (HonestTurn().wins) {
                Frames(3);
                return mirror_.Winner();
            }
        }
        ADD_FAILURE() << "no winner after 2000 turns";
        return -1;
    }

    void ExpectPaid(int winnerSeat, const char* reason) {
        Device& winner = winnerSeat == 0 ? *creator_ : *friend_;
        Device& loser = winnerSeat == 0 ? *friend_ : *creator_;
        for (Device* d : {creator_.get(), friend_.get()}) {
            // The decision at once, then the payout once settled.
            ASSERT_EQ(d->Heard(kMatchResult).size(), 2u);
            EXPECT_EQ(d->Heard(kMatchResult)[0]->content.at(3).AsInt(), -1);
            const room::Value::Array& result = d->Heard(kMatchResult)[1]->content;
            EXPECT_EQ(result.at(0).AsInt(), winnerSeat);
            EXPECT_EQ(result.at(1).AsString(), reason);
            EXPECT_EQ(result.at(2).AsString(), SNLMain::Hex(kSeed)) << "the seed is revealed";
            EXPECT_EQ(result.at(3).AsInt(), 2 * kStake);
        }
        EXPECT_EQ(ledger_->Balance(winner.user()), 5000 + kStake);
        EXPECT_EQ(ledger_->Balance(loser.user()), 5000 - kStake);
    }

    std::shared_ptr<server::MemoryMatchLedger> ledger_ = std::make_shared<server::MemoryMatchLedger>();
    room::Hub hub_;
    std::vector<Device*> devices_;
    std::unique_ptr<Device> creator_, friend_;
    SNLMain::OnlineGame mirror_;  // the game as the honest devices follow it
    std::uint64_t rolls_ = 0;
};

TEST_F(SnlRefereeTest, AnHonestGameIsRolledByTheServerCheckedAndPaid) {
    BothReady();
    for (Device* d : {creator_.get(), friend_.get()}) {
        ASSERT_EQ(d->Heard(kDiceCommitment).size(), 1u);
        EXPECT_EQ(d->Heard(kDiceCommitment)[0]->content.at(0).AsString(),
                  SNLMain::Hex(SNLMain::Sha256(kSeed)));
    }
    EXPECT_EQ(ledger_->Balance(creator_->user()), 5000 - kStake) << "both stakes are taken at the start";
    EXPECT_EQ(ledger_->Balance(friend_->user()), 5000 - kStake);
    const int winner = PlayToTheEnd();
    ExpectPaid(winner, SNLMain::MatchEnd::kFinish);
    // What a device saw checks out against the revealed seed.
    std::vector<SNLMain::SeenRoll> seen;
    SNLMain::OnlineGame replay{SNLMain::Board(kPattern)};
    std::uint64_t n = 0;
    for (const room::EventData* e : creator_->Heard(kDiceRoll)) {
        const int value = static_cast<int>(e->content.at(0).AsInt());
        seen.push_back({n++, replay.Position(replay.CurrentSeat()) == 0, value});
        replay.Roll(value);
    }
    const auto& result = creator_->Heard(kMatchResult)[0]->content;
    const auto& commitment = creator_->Heard(kDiceCommitment)[0]->content;
    EXPECT_TRUE(SNLMain::VerifyRolls(commitment.at(0).AsString(), result.at(2).AsString(), seen).verified);
}

TEST_F(SnlRefereeTest, HostileMessagesAreRefusedAndTheHonestGameGoesOn) {
    BothReady();
    HonestTurn();
    struct Attack {
        const char* what;
        bool byHolder;
        std::uint8_t code;
        Value::Array content;
        bool afterRoll;  // sent in the middle of a rolled turn
    };
    const Attack attacks[] = {
        {"rolls its own number", true, kDiceRoll, {Value(6)}, false},
        {"rolls out of turn", false, kRollRequest, {}, false},
        {"claims a win by a hand-over on the last block",
         true,
         kTurnHandOver,
         {Value(Somewhere()), Value(99), Value(0)},
         false},
        {"walks straight to the last block", true, kTokenStep, {Value(Somewhere()), Value(99)}, true},
        {"hands the turn over where the roll does not take it",
         true,
         kTurnHandOver,
         {Value(Somewhere()), Value(50), Value(0)},
         true},
        {"climbs a ladder it did not land on", true, kLadderClimb, {Value(0), Value(0)}, true},
        {"asks for a second roll in the same turn", true, kRollRequest, {}, true},
        {"sends the server's result",
         false,
         kMatchResult,
         {Value(0), Value("finish"), Value(""), Value(1000), Value("")},
         false},
        {"the watcher steps the holder's token", false, kTokenStep, {Value(Somewhere()), Value(1)}, true},
    };
    for (const Attack& attack : attacks) {
        // A fresh turn for each attack; for the ones in the middle of a turn, the roll is asked honestly.
        Device& holder = Holder();
        Device& watcher = Watcher();
        std::size_t watcherHeard = watcher.events.size();
        std::optional<SNLMain::TurnPlan> plan;
        if (attack.afterRoll) {
            const int expected = ExpectedRoll();
            holder.client->RaiseEvent(kRollRequest, {});
            Frames(3);
            ++rolls_;
            plan = mirror_.Roll(expected);
            watcherHeard = watcher.events.size();
        }
        const std::int64_t annBefore = ledger_->Balance(creator_->user());
        Device& sender = attack.byHolder ? holder : watcher;
        sender.client->RaiseEvent(attack.code, attack.content);
        Frames(3);
        EXPECT_EQ(watcher.events.size(), watcherHeard) << attack.what;
        EXPECT_TRUE(creator_->Heard(kMatchResult).empty()) << attack.what;
        EXPECT_EQ(ledger_->Balance(creator_->user()), annBefore) << attack.what;
        if (plan) {
            // The turn in play goes on as the server rolled it.
            for (int block : plan->steps) {
                holder.client->RaiseEvent(kTokenStep, {Value(Somewhere()), Value(block)});
            }
            if (plan->piece >= 0) {
                const bool ladder =
                    mirror_.board().Pieces()[static_cast<std::size_t>(plan->piece)].IsLadder();
                holder.client->RaiseEvent(ladder ? kLadderClimb : kSnakeBite,
                                          {Value(holder.actor() - 1), Value(plan->piece)});
            }
            holder.client->RaiseEvent(kTurnHandOver,
                                      {Value(Somewhere()), Value(plan->landing), Value(plan->nextSeat)});
            Frames(3);
            EXPECT_EQ(watcher.events.size(), watcherHeard + plan->steps.size() + (plan->piece >= 0) + 1)
                << attack.what << ": the honest events of the turn are relayed";
            if (plan->wins) {
                break;
            }
        }
    }
    if (mirror_.Winner() < 0) {
        ExpectPaid(PlayToTheEnd(), SNLMain::MatchEnd::kFinish);
    } else {
        ExpectPaid(mirror_.Winner(), SNLMain::MatchEnd::kFinish);
    }
}

TEST_F(SnlRefereeTest, TheStakeAndTheBoardAreTheCreatorsAndFixed) {
    struct Case {
        const char* what;
        bool byCreator;
        const char* property;
    };
    const Case cases[] = {
        {"the creator changes a fixed stake", true, "SnlPrivateRoomClassicPrivate_50000"},
        {"a stake off the menu", true, "SnlPrivateRoomClassicPrivate_1000000000000"},
        {"the friend changes the stake", false, "SnlPrivateRoomClassicPrivate_100"},
    };
    // What counts is what the server charges: a sender's own copy of the property changes at once.
    for (const Case& c : cases) {
        (c.byCreator ? *creator_ : *friend_).client->SetCustomProperties({{"snl", Value(c.property)}});
        Frames(3);
    }
    // The friend may not draw the board.
    const std::size_t heard = creator_->events.size();
    friend_->client->RaiseEvent(kBoardPattern, {Value(0), Value("0_1_2_")});
    Frames(3);
    EXPECT_EQ(creator_->events.size(), heard);
    BothReady();
    EXPECT_EQ(ledger_->Balance(friend_->user()), 5000 - kStake) << "the creator's stake for both";
    EXPECT_EQ(ledger_->Balance(creator_->user()), 5000 - kStake);
    ASSERT_EQ(ledger_->Matches().size(), 1u);
    EXPECT_EQ(ledger_->Matches().begin()->second.stake, kStake);
    // Once the game runs the board is fixed too.
    const std::size_t friendHeard = friend_->events.size();
    creator_->client->RaiseEvent(
        kBoardPattern,
        {Value(0), Value(SNLMain::PatternText({18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}))});
    Frames(3);
    EXPECT_EQ(friend_->events.size(), friendHeard);
}

TEST_F(SnlRefereeTest, APlayerWhoLeavesLosesAndTheOtherIsPaid) {
    BothReady();
    HonestTurn();
    friend_->client->LeaveRoom(false);
    Frames(3);
    ASSERT_EQ(creator_->Heard(kMatchResult).size(), 2u);
    const auto& result = creator_->Heard(kMatchResult)[1]->content;
    EXPECT_EQ(result.at(0).AsInt(), 0);
    EXPECT_EQ(result.at(1).AsString(), SNLMain::MatchEnd::kLeft);
    EXPECT_EQ(ledger_->Balance(creator_->user()), 5000 + kStake);
    EXPECT_EQ(ledger_->Balance(friend_->user()), 5000 - kStake);
}

TEST_F(SnlRefereeTest, ASilentTurnHolderForfeitsOnItsFifthMissedTurn) {
    BothReady();
    // Nobody rolls: the server counts the creator's turns as missed, the fifth ends the game.
    for (int miss = 0; miss < 4; ++miss) {
        hub_.AdvanceMs(SnlReferee::kSilentTurnUs / 1000 + 1);
        Frames(2);
        EXPECT_TRUE(friend_->Heard(kMatchResult).empty()) << "miss " << miss + 1;
    }
    hub_.AdvanceMs(SnlReferee::kSilentTurnUs / 1000 + 1);
    Frames(3);
    ASSERT_EQ(friend_->Heard(kMatchResult).size(), 2u);
    EXPECT_EQ(friend_->Heard(kMatchResult)[0]->content.at(0).AsInt(), 1);
    EXPECT_EQ(friend_->Heard(kMatchResult)[0]->content.at(1).AsString(), SNLMain::MatchEnd::kMissed);
    EXPECT_EQ(ledger_->Balance(friend_->user()), 5000 + kStake);
}

TEST_F(SnlRefereeTest, APlayerWhoseConnectionIsAwayMissesNoTurnAndPlaysOnWhenBack) {
    BothReady();
    // The friend's connection drops while the creator plays; the turn then comes to the friend.
    hub_.DropConnection(*friend_->client);
    Frames(3);
    while (mirror_.CurrentSeat() == 0) {
        HonestTurn();
    }
    for (int i = 0; i < 6; ++i) {
        hub_.AdvanceMs(SnlReferee::kSilentTurnUs / 1000 + 1);
    }
    Frames(3);
    EXPECT_TRUE(creator_->Heard(kMatchResult).empty()) << "no turn of an absent player is counted as missed";
    ASSERT_TRUE(friend_->client->RejoinRoom("K7Q2_snl"));
    Frames(6);
    ASSERT_TRUE(friend_->client->InRoom());
    HonestTurn();  // the friend's own turn, as the server rolls it
    EXPECT_TRUE(creator_->Heard(kMatchResult).empty());
    ExpectPaid(PlayToTheEnd(), SNLMain::MatchEnd::kFinish);
}

TEST_F(SnlRefereeTest, MissedTurnsHandedOverByTheDevicePassTheTurnUntilTheFifth) {
    BothReady();
    // The creator's device lets its countdown run out: the hand-over leaves the token on the start.
    for (int miss = 0; miss < 4; ++miss) {
        Device& holder = Holder();
        holder.client->RaiseEvent(kTurnHandOver,
                                  {Value(Somewhere()), Value(mirror_.Position(mirror_.CurrentSeat())),
                                   Value(mirror_.NextSeatAfterMiss())});
        mirror_.Miss();
        Frames(3);
        if (mirror_.CurrentSeat() == 1) {
            HonestTurn();  // the friend plays its turns; only the creator misses
        }
        while (mirror_.CurrentSeat() == 1) {
            HonestTurn();
        }
        if (mirror_.Winner() >= 0) {
            GTEST_SKIP() << "the friend won before the creator's fifth miss";
        }
    }
    // A fifth hand-over of a missed turn is the forfeit.
    creator_->client->RaiseEvent(
        kTurnHandOver, {Value(Somewhere()), Value(mirror_.Position(0)), Value(mirror_.NextSeatAfterMiss())});
    Frames(3);
    ASSERT_EQ(friend_->Heard(kMatchResult).size(), 2u);
    EXPECT_EQ(friend_->Heard(kMatchResult)[0]->content.at(0).AsInt(), 1);
    EXPECT_EQ(friend_->Heard(kMatchResult)[0]->content.at(1).AsString(), SNLMain::MatchEnd::kMissed);
}

TEST_F(SnlRefereeTest, AMatchThatCannotBeOpenedDoesNotStartAndChargesNobody) {
    ledger_->SetBalance(friend_->user(), 100);
    BothReady();
    for (Device* d : {creator_.get(), friend_.get()}) {
        ASSERT_EQ(d->Heard(kMatchResult).size(), 1u);
        const auto& result = d->Heard(kMatchResult)[0]->content;
        EXPECT_EQ(result.at(0).AsInt(), -1);
        EXPECT_EQ(result.at(1).AsString(), SNLMain::MatchEnd::kRefused);
        EXPECT_NE(result.at(4).AsString().find("too few coins"), std::string::npos)
            << result.at(4).AsString();
        EXPECT_TRUE(d->Heard(kDiceCommitment).empty());
    }
    EXPECT_EQ(ledger_->Balance(creator_->user()), 5000);
    EXPECT_EQ(ledger_->Balance(friend_->user()), 100);
    creator_->client->RaiseEvent(kRollRequest, {});
    Frames(3);
    EXPECT_TRUE(friend_->Heard(kDiceRoll).empty());
}

}  // namespace
