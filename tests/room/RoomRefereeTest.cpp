// The referee hook of the room service: what a refereed room relays, refuses and consumes, what
// its referee hears of players, its timer, and the ledger's answers on the room's own loop.
#include <gtest/gtest.h>

#include <thread>

#include "server/Hub.h"
#include "server/HubClient.h"
#include "server/MemoryMatchLedger.h"
#include "server/RoomReferee.h"
#include "tests/room/PlayerSettings.h"
#include "tests/room/Recorder.h"

namespace roomtest {
namespace {

using room::Value;
using server::RefereePlayer;
using server::RoomReferee;

// Events: 1 relayed, 2 refused, 3 answered by the referee alone, 4 opens a match of the stake in
// its content, 5 sets the timer 1 s ahead. Property "locked" may not change. It writes down what it
// hears, and answers as the server with event 90 (to the sender) or 91 (to everyone).
class ScriptedReferee : public RoomReferee {
public:
    ScriptedReferee(server::RefereeRoom& room, std::vector<std::string>& heard)
        : room_(room), heard_(heard) {}

    Decision OnEvent(const RefereePlayer& sender, std::uint8_t code, const Value::Array& content,
                     room::ReceiverGroup) override {
        heard_.push_back("event " + std::to_string(code) + " of " + std::to_string(sender.actor));
        switch (code) {
            case 1:
                return Decision::Pass();
            case 2:
                return Decision::Refuse("event 2 is not allowed");
            case 3:
                room_.SendEvent(sender.actor, 90, content);
                return Decision::Consume();
            case 4: {
                std::vector<std::string> users;
                for (const RefereePlayer& p : room_.Players())
                    users.push_back(p.userId);
                const auto loop = std::this_thread::get_id();
                room_.Ledger().Open(
                    "test", content.at(0).AsInt(), users, [this, loop](server::MatchOpened o) {
                        heard_.push_back(std::string(std::this_thread::get_id() == loop ? "on the loop: "
                                                                                        : "elsewhere: ") +
                                         (o.ok ? "opened" : "refused " + o.refusal));
                        room_.SendEvent(0, 91, {Value(o.ok)});
                    });
                return Decision::Consume();
            }
            case 5:
                room_.SetTimer(room_.NowUs() + 1000 * 1000);
                return Decision::Consume();
        }
        return Decision::Refuse("unknown event");
    }
    Decision OnRpc(const RefereePlayer&, int, std::string_view method, const Value::Array&,
                   room::RpcTarget) override {
        return method == "Allowed" ? Decision::Pass() : Decision::Refuse("not that call");
    }
    Decision OnSetProperties(const RefereePlayer&, const Value::Map& changed) override {
        return changed.count("locked") ? Decision::Refuse("the stake is fixed") : Decision::Pass();
    }
    void OnPlayerEntered(const RefereePlayer& p) override { heard_.push_back("entered " + p.userId); }
    void OnPlayerLeft(const RefereePlayer& p, bool keepsPlace) override {
        heard_.push_back("left " + std::to_string(p.actor) +
                         (keepsPlace ? " keeping the place" : " for good"));
    }
    void OnPlayerReturned(const RefereePlayer& p) override {
        heard_.push_back("returned " + std::to_string(p.actor));
    }
    void OnTimer(std::int64_t nowUs) override {
        heard_.push_back("timer at " + std::to_string(nowUs / 1000) + " ms");
    }
    void OnRoomClosing() override { heard_.push_back("closing"); }

private:
    server::RefereeRoom& room_;
    std::vector<std::string>& heard_;
};

struct Device {
    explicit Device(room::Hub& hub) : client(hub.CreateClient()), rec(*client) {}
    std::unique_ptr<room::HubClient> client;
    Recorder rec;
};

class RoomRefereeTest : public ::testing::Test {
protected:
    RoomRefereeTest() : hub_(Settings(ledger_, heard_)) {}

    static server::RoomServiceSettings Settings(std::shared_ptr<server::MemoryMatchLedger> ledger,
                                                std::vector<std::string>& heard) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.ledger = ledger;
        s.referees = [&heard](const std::string& name, const room::RoomOptions&,
                              server::RefereeRoom& room) -> std::unique_ptr<RoomReferee> {
            if (!name.ends_with("_ref"))
                return nullptr;
            return std::make_unique<ScriptedReferee>(room, heard);
        };
        return s;
    }
    Device& Join(const std::string& nick, const std::string& room) {
        devices_.push_back(std::make_unique<Device>(hub_));
        Device& d = *devices_.back();
        d.client->Connect(PlayerSettings(nick));
        Frames(2);
        room::RoomOptions options;
        options.playerTtlMs = 10000;
        d.client->JoinOrCreateRoom(room, options);
        Frames(2);
        EXPECT_TRUE(d.client->InRoom()) << d.rec.Joined();
        return d;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (auto& d : devices_)
                d->client->Service();
        }
    }
    std::vector<int> Codes(const Device& d) const {
        std::vector<int> codes;
        for (const room::EventData& e : d.rec.events)
            codes.push_back(e.code);
        return codes;
    }
    bool Heard(const std::string& line) const {
        return std::find(heard_.begin(), heard_.end(), line) != heard_.end();
    }

    std::shared_ptr<server::MemoryMatchLedger> ledger_ = std::make_shared<server::MemoryMatchLedger>();
    std::vector<std::string> heard_;
    room::Hub hub_;
    std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(RoomRefereeTest, RelaysRefusesAndConsumesAsItsRefereeDecides) {
    Device& a = Join("a", "1_ref");
    Device& b = Join("b", "1_ref");
    struct Case {
        int code;
        std::vector<int> atA, atB;  // what each side receives
    };
    const Case cases[] = {
        {1, {}, {1}},   // relayed to the others
        {2, {}, {}},    // refused: nobody hears it, a is told why
        {3, {90}, {}},  // consumed: the referee answered a alone, as the server
    };
    for (const Case& c : cases) {
        a.rec.events.clear();
        b.rec.events.clear();
        ASSERT_TRUE(a.client->RaiseEvent(static_cast<std::uint8_t>(c.code), {Value(7)}));
        Frames(2);
        EXPECT_EQ(Codes(a), c.atA) << "event " << c.code;
        EXPECT_EQ(Codes(b), c.atB) << "event " << c.code;
    }
    ASSERT_EQ(a.rec.events.size(), 1u);
    EXPECT_EQ(a.rec.events[0].sender, 0) << "the referee speaks as the server";
    EXPECT_EQ(a.rec.events[0].content, Value::Array{Value(7)});
    EXPECT_TRUE(Heard("entered " + a.client->LocalPlayer().userId));
    EXPECT_TRUE(Heard("event 2 of 1"));
}

TEST_F(RoomRefereeTest, PropertyChangesPassTheReferee) {
    Device& a = Join("a", "2_ref");
    Device& b = Join("b", "2_ref");
    a.client->SetCustomProperties({{"locked", Value("5000")}});
    a.client->SetCustomProperties({{"free", Value("x")}});
    Frames(2);
    const Value::Map& props = b.client->CurrentRoom()->options.customProperties;
    EXPECT_EQ(props.count("locked"), 0u);
    EXPECT_EQ(props.count("free"), 1u);
}

TEST_F(RoomRefereeTest, RoomsTheFactoryDoesNotChooseOnlyRelay) {
    Device& a = Join("a", "3_snl");
    Device& b = Join("b", "3_snl");
    a.client->RaiseEvent(2, {Value(1)});
    Frames(2);
    EXPECT_EQ(Codes(b), std::vector<int>{2});
    EXPECT_TRUE(heard_.empty());
}

TEST_F(RoomRefereeTest, HearsPlayersLeaveAndComeBack) {
    Join("a", "4_ref");
    Device& b = Join("b", "4_ref");
    hub_.DropConnection(*b.client);
    Frames(2);
    EXPECT_TRUE(Heard("left 2 keeping the place"));
    ASSERT_TRUE(b.client->RejoinRoom("4_ref"));
    Frames(4);
    EXPECT_TRUE(Heard("returned 2"));
    b.client->LeaveRoom(false);
    Frames(2);
    EXPECT_TRUE(Heard("left 2 for good"));
}

TEST_F(RoomRefereeTest, TimerRunsOnTheServiceDeadlines) {
    Device& a = Join("a", "5_ref");
    a.client->RaiseEvent(5, {});
    Frames(2);
    const std::int64_t setAtMs = hub_.NowUs() / 1000;
    hub_.AdvanceMs(999);
    EXPECT_FALSE(std::any_of(heard_.begin(), heard_.end(),
                             [](const std::string& l) { return l.starts_with("timer"); }));
    EXPECT_LE(hub_.Service().NextDeadlineUs(hub_.NowUs()), 1000);
    hub_.AdvanceMs(1);
    EXPECT_TRUE(Heard("timer at " + std::to_string(setAtMs + 1000) + " ms"));
}

TEST_F(RoomRefereeTest, LedgerAnswersComeOnTheRoomLoopWhenTheyArrive) {
    Device& a = Join("a", "6_ref");
    Device& b = Join("b", "6_ref");
    ledger_->SetBalance(a.client->LocalPlayer().userId, 100);
    ledger_->SetBalance(b.client->LocalPlayer().userId, 40);
    ledger_->Hold(true);
    a.client->RaiseEvent(4, {Value(50)});
    Frames(2);
    hub_.AdvanceMs(10);
    EXPECT_EQ(heard_.back(), "event 4 of 1") << "nothing waited for the store";
    EXPECT_LE(hub_.Service().NextDeadlineUs(hub_.NowUs()), 2000) << "the loop looks again soon";
    std::thread store([&] { ledger_->Release(); });  // the answer comes on another thread
    store.join();
    EXPECT_EQ(heard_.back(), "event 4 of 1") << "an answer runs only on the loop";
    hub_.AdvanceMs(1);
    EXPECT_EQ(heard_.back(), "on the loop: refused " + b.client->LocalPlayer().userId +
                                 " has too few coins for the stake of 50");
    Frames(2);
    ASSERT_FALSE(b.rec.events.empty());
    EXPECT_EQ(b.rec.events.back().code, 91);
    EXPECT_EQ(ledger_->Balance(a.client->LocalPlayer().userId), 100) << "nobody is charged";
}

TEST_F(RoomRefereeTest, AnAnswerForARoomThatIsGoneIsDropped) {
    Device& a = Join("a", "7_ref");
    ledger_->SetBalance(a.client->LocalPlayer().userId, 100);
    ledger_->Hold(true);
    a.client->RaiseEvent(4, {Value(50)});
    Frames(2);
    a.client->LeaveRoom(false);
    Frames(2);
    hub_.AdvanceMs(1);  // empty and its time to live (0) over: disposed of
    EXPECT_TRUE(Heard("closing"));
    EXPECT_EQ(ledger_->Balance(a.client->LocalPlayer().userId), 50) << "the stake is taken";
    ledger_->Release();
    hub_.AdvanceMs(1);
    EXPECT_EQ(heard_.back(), "closing") << "the answer reached no referee";
    ledger_->Hold(false);
    ledger_->Release();  // the settlement the service sent meanwhile
    hub_.AdvanceMs(1);
    EXPECT_EQ(ledger_->Balance(a.client->LocalPlayer().userId), 100)
        << "a match nobody plays gives its stakes back";
    EXPECT_TRUE(ledger_->Matches().begin()->second.settled);
    hub_.AdvanceMs(1);
    EXPECT_FALSE(hub_.Service().NextDeadlineUs(hub_.NowUs()) <= 2000) << "nothing is waited for any more";
}

}  // namespace
}  // namespace roomtest
