// The server's matches: opened with every stake or none, settled once with the result paid and counted,
// reached in-process, over the server link, and refused to a hostile client over raw HTTP.
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "server/backend/LocalMatchLedger.h"
#include "server/backend/server/RemoteMatchLedger.h"
#include "tests/backend/BackendFixture.h"
#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

using backend::MatchOpened;
using backend::MatchOutcome;
using backend::MatchResult;
using backend::MatchSettlement;

const char* kServerKey = "test-room-server-key-0123456789";

class MatchesTest : public BackendTest {
protected:
    void Adjust(backend::ServiceSettings& s) override { s.serverKey = kServerKey; }

    std::vector<Player> Players(int n) {
        std::vector<Player> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(api().Login("P" + std::to_string(i)));
        }
        return out;
    }
    static std::vector<std::string> Ids(const std::vector<Player>& players) {
        std::vector<std::string> ids;
        for (const Player& p : players) {
            ids.push_back(p.id);
        }
        return ids;
    }
    MatchOpened Open(const std::vector<Player>& players, int64_t stake, int seats = 0,
                     const std::string& kind = "snl") {
        return service_->OpenMatch(kind, stake, Ids(players), seats);
    }
    json UserData(const Player& p) { return api().Get("/profile", p.token).body["userData"]; }
    json Statistics(const Player& p) { return api().Get("/profile", p.token).body["statistics"]; }
    Answer Server(const std::string& path, const json& body, const std::string& key = kServerKey) {
        return api().Send("POST", path, body.dump(), key);
    }
};

// Whether a user-data count holds `n` (absent: 0).
std::string Count(const json& data, const char* key) {
    return data.contains(key) ? data[key].get<std::string>() : "0";
}

struct SettleCase {
    const char* name;
    int players;
    int seats;
    MatchResult result;  // Winner: the winner is player 0
    std::vector<int64_t> balances;
    std::vector<int> gamesPlayed;
    const char* winsKey;  // the win count that goes up for player 0, or null
};

TEST_P(MatchesTest, EachResultPaysAndCountsAsItShould) {
    const SettleCase cases[] = {
        {"TwoPlayersWinner", 2, 0, MatchResult::Win("0"), {5500, 4500}, {1, 1}, "TwoPlayerWins"},
        {"TwoPlayersDraw", 2, 0, MatchResult::Draw(), {5000, 5000}, {1, 1}, nullptr},
        {"TwoPlayersAborted", 2, 0, MatchResult::Aborted(), {5000, 5000}, {0, 0}, nullptr},
        {"FourSeatsWinner",
         4,
         0,
         MatchResult::Win("0"),
         {5500, 4500, 4500, 4500},
         {1, 1, 1, 1},
         "FourPlayerWins"},
        {"HouseGameWon", 1, 2, MatchResult::Win("0"), {5500}, {1}, "TwoPlayerWins"},
        {"HouseGameLost", 1, 2, MatchResult::House(), {4500}, {1}, nullptr},
        {"HouseTableOfFourWon", 1, 4, MatchResult::Win("0"), {5500}, {1}, "FourPlayerWins"},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Player> players = Players(c.players);
        const MatchOpened opened = Open(players, 500, c.seats);
        ASSERT_TRUE(opened.ok()) << opened.message;
        EXPECT_TRUE(backend::IsServerMatchId(opened.match));
        EXPECT_EQ(opened.match.size(), 4u + 32u);
        for (const Player& p : players) {
            EXPECT_EQ(api().Balance(p), 4500);
        }
        MatchResult result = c.result;
        if (result.outcome == MatchOutcome::Winner) {
            result.winner = players[0].id;
        }
        const MatchSettlement s = service_->SettleMatch(opened.match, result);
        ASSERT_TRUE(s.ok()) << s.message;
        EXPECT_FALSE(s.repeated);
        int64_t paid = 0;
        for (const auto& p : s.paid) {
            paid += p.amount;
        }
        int64_t gained = 0;
        for (int i = 0; i < c.players; ++i) {
            EXPECT_EQ(api().Balance(players[i]), c.balances[i]) << "player " << i;
            gained += c.balances[i] - 4500;
            const json data = UserData(players[i]);
            EXPECT_EQ(Count(data, "GamesPlayed"), std::to_string(c.gamesPlayed[i])) << "player " << i;
            const bool won = i == 0 && c.winsKey;
            for (const char* key : {"TwoPlayerWins", "FourPlayerWins"}) {
                EXPECT_EQ(Count(data, key), won && std::string(key) == c.winsKey ? "1" : "0") << key;
            }
            for (const char* stat : {"Daily Wins", "Weekly Wins", "Monthly Wins"}) {
                EXPECT_EQ(Statistics(players[i])[stat], won ? 1 : 0) << stat;
            }
            // Every coin of the match is a ledger row that names it, and the ledger adds up.
            const json review = api().Review(players[i].id);
            EXPECT_EQ(review["ledgerSum"], review["coins"]);
            int64_t named = 0;
            for (const json& row : review["ledger"]) {
                if (row["match"] == opened.match) {
                    named += row["amount"].get<int64_t>();
                }
            }
            EXPECT_EQ(named, c.balances[i] - 5000);
        }
        EXPECT_EQ(paid, gained);
    }
}

TEST_P(MatchesTest, APlayerWhoCannotCoverTheStakeIsNamedAndNobodyIsCharged) {
    const std::vector<Player> players = Players(3);
    // Players 1 and 2 keep 400 coins: a stake of 500 is beyond them.
    for (int i : {1, 2}) {
        ASSERT_EQ(api().Coins(players[i], -4600, "stake", "m-own-" + std::to_string(i), "r").status, 200);
    }
    const MatchOpened refused = Open(players, 500, 4);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.refusal, "balance-too-low");
    EXPECT_EQ(refused.shortPlayers, (std::vector<std::string>{players[1].id, players[2].id}));
    EXPECT_NE(refused.message.find(players[1].id), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find(players[2].id), std::string::npos) << refused.message;
    EXPECT_EQ(refused.message.find(players[0].id), std::string::npos) << refused.message;
    EXPECT_EQ(api().Balance(players[0]), 5000);
    EXPECT_EQ(api().Review(players[0].id)["ledger"].size(), 1u);
    EXPECT_TRUE(api().Review(players[0].id)["matches"].empty());
    // Over the server link: the same refusal, with the players in its body.
    const Answer a = Server("/server/matches", {{"kind", "snl"}, {"stake", 500}, {"players", Ids(players)}});
    EXPECT_EQ(a.status, 409);
    EXPECT_EQ(a.code(), "balance-too-low");
    EXPECT_EQ(a.body["players"], json({players[1].id, players[2].id}));
    EXPECT_EQ(api().Balance(players[0]), 5000);
    // A stake they can all cover opens.
    EXPECT_TRUE(Open(players, 100, 4).ok());
}

TEST_P(MatchesTest, OpeningsOutsideTheRulesAreRefused) {
    const std::vector<Player> players = Players(2);
    const std::string a = players[0].id, b = players[1].id;
    struct Case {
        const char* name;
        std::string kind;
        int64_t stake;
        std::vector<std::string> players;
        int seats;
        const char* refusal;
    };
    const Case cases[] = {
        {"StakeNotInTheTable", "snl", 200, {a, b}, 0, "bad-stake"},
        {"HugeStake", "snl", 1000000000000, {a, b}, 0, "bad-stake"},
        {"NegativeStake", "snl", -500, {a, b}, 0, "bad-stake"},
        {"BadKind", "Chess!", 500, {a, b}, 0, "bad-kind"},
        {"NobodyToPlay", "snl", 500, {}, 0, "bad-seats"},
        {"AloneWithoutATable", "snl", 500, {a}, 0, "bad-seats"},
        {"MorePlayersThanSeats", "snl", 500, {a, b}, 1, "bad-seats"},
        {"FiveSeats", "snl", 500, {a, b}, 5, "bad-seats"},
        {"OnePlayerTwice", "snl", 500, {a, a}, 0, "bad-players"},
        {"UnknownPlayer", "snl", 500, {a, "nobody"}, 0, "no-such-player"},
        {"MalformedPlayerId", "snl", 500, {a, "x'; DROP TABLE players; --"}, 0, "bad-value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchOpened o = service_->OpenMatch(c.kind, c.stake, c.players, c.seats);
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.refusal, c.refusal) << o.message;
        EXPECT_FALSE(o.message.empty());
        EXPECT_EQ(api().Balance(players[0]), 5000);
    }
    EXPECT_TRUE(api().Review(a)["matches"].empty());
}

TEST_P(MatchesTest, ASecondSettlementChangesNothingAndAnswersTheFirst) {
    const std::vector<Player> players = Players(2);
    const MatchOpened opened = Open(players, 1000);
    ASSERT_TRUE(opened.ok());
    const MatchSettlement first = service_->SettleMatch(opened.match, MatchResult::Win(players[1].id));
    ASSERT_TRUE(first.ok()) << first.message;
    for (const MatchResult& again : {MatchResult::Win(players[1].id), MatchResult::Win(players[0].id),
                                     MatchResult::Draw(), MatchResult::Aborted()}) {
        const MatchSettlement s = service_->SettleMatch(opened.match, again);
        ASSERT_TRUE(s.ok()) << s.message;
        EXPECT_TRUE(s.repeated);
        EXPECT_EQ(s.result.outcome, MatchOutcome::Winner);
        EXPECT_EQ(s.result.winner, players[1].id);
        ASSERT_EQ(s.paid.size(), 1u);
        EXPECT_EQ(s.paid[0].player, players[1].id);
        EXPECT_EQ(s.paid[0].amount, 2000);
        EXPECT_EQ(s.paid[0].balance, first.paid[0].balance);
        EXPECT_EQ(s.settledAtMs, first.settledAtMs);
    }
    EXPECT_EQ(api().Balance(players[0]), 4000);
    EXPECT_EQ(api().Balance(players[1]), 6000);
    EXPECT_EQ(UserData(players[1])["TwoPlayerWins"], "1");
    EXPECT_EQ(UserData(players[1])["GamesPlayed"], "1");
    EXPECT_EQ(Statistics(players[1])["Daily Wins"], 1);
}

TEST_P(MatchesTest, ConcurrentSettlementsOfOneMatchPayOnce) {
    const std::vector<Player> players = Players(2);
    const MatchOpened opened = Open(players, 5000);
    ASSERT_TRUE(opened.ok());
    constexpr int kThreads = 12;
    std::vector<MatchSettlement> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Half of them say player 0 won, half player 1, some over HTTP, some in-process.
        threads.emplace_back([&, t] {
            const std::string winner = players[t % 2].id;
            if (t % 3 == 0) {
                Api client(port());
                answers[t] = backend::SettlementFromJson(
                    client
                        .Send("POST", "/server/matches/" + opened.match + "/result",
                              json{{"outcome", "winner"}, {"winner", winner}}.dump(), kServerKey)
                        .body);
            } else {
                answers[t] = service_->SettleMatch(opened.match, MatchResult::Win(winner));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    int firsts = 0;
    for (const MatchSettlement& s : answers) {
        ASSERT_TRUE(s.ok()) << s.refusal << ": " << s.message;
        firsts += !s.repeated;
        EXPECT_EQ(s.result.winner, answers[0].result.winner);
    }
    EXPECT_EQ(firsts, 1);
    const std::string winner = answers[0].result.winner;
    const Player& w = players[0].id == winner ? players[0] : players[1];
    const Player& l = players[0].id == winner ? players[1] : players[0];
    EXPECT_EQ(api().Balance(w), 10000);
    EXPECT_EQ(api().Balance(l), 0);
    EXPECT_EQ(UserData(w)["TwoPlayerWins"], "1");
    EXPECT_EQ(UserData(w)["GamesPlayed"], "1");
    EXPECT_EQ(UserData(l)["GamesPlayed"], "1");
    EXPECT_EQ(Statistics(w)["Weekly Wins"], 1);
}

// The same players seated in either order by many room servers at once: every opening and settlement goes
// through, and every coin is accounted for.
TEST_P(MatchesTest, ConcurrentMatchesOfTheSamePlayersAllGoThrough) {
    const std::vector<Player> players = Players(2);
    constexpr int kThreads = 8, kEach = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::vector<Player> seated = t % 2 ? std::vector<Player>{players[1], players[0]} : players;
            for (int i = 0; i < kEach; ++i) {
                const MatchOpened o = Open(seated, 100);
                const MatchSettlement s =
                    o.ok()
                        ? service_->SettleMatch(o.match, i % 2 ? MatchResult::Draw() : MatchResult::Aborted())
                        : MatchSettlement{};
                failures += !o.ok() || !s.ok();
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (const Player& p : players) {
        const json review = api().Review(p.id);
        EXPECT_EQ(review["coins"], 5000);
        EXPECT_EQ(review["ledgerSum"], 5000);
        EXPECT_EQ(review["ledger"].size(), 1u + 2u * kThreads * kEach);
    }
}

TEST_P(MatchesTest, SettlementsOutsideTheRulesAreRefusedAndLeaveTheMatchOpen) {
    const std::vector<Player> players = Players(3);
    const MatchOpened opened = Open({players[0], players[1]}, 500);
    ASSERT_TRUE(opened.ok());
    struct Case {
        const char* name;
        std::string match;
        MatchResult result;
        const char* refusal;
    };
    const Case cases[] = {
        {"UnknownMatch", "srv-" + backend::RandomHex(16), MatchResult::Draw(), "no-such-match"},
        {"WinnerNotInTheMatch", opened.match, MatchResult::Win(players[2].id), "not-in-match"},
        {"NoWinnerNamed", opened.match, MatchResult{MatchOutcome::Winner, ""}, "bad-result"},
        {"DrawWithAWinner", opened.match, MatchResult{MatchOutcome::Draw, players[0].id}, "bad-result"},
        {"HouseWinsWithEverySeatTaken", opened.match, MatchResult::House(), "not-a-house-game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchSettlement s = service_->SettleMatch(c.match, c.result);
        EXPECT_EQ(s.refusal, c.refusal) << s.message;
    }
    for (const Player& p : players) {
        EXPECT_EQ(Count(UserData(p), "GamesPlayed"), "0");
    }
    EXPECT_EQ(api().Review(players[0].id)["matches"][0]["state"], "open");
    EXPECT_TRUE(service_->SettleMatch(opened.match, MatchResult::Win(players[0].id)).ok());
    EXPECT_EQ(api().Balance(players[0]), 5500);
}

// A player of a server match, and a stranger, with their own tokens over raw HTTP: every coin request that
// names a server match, known or guessed, gets one and the same refusal, and changes nothing.
TEST_P(MatchesTest, AHostileClientCannotStakeOrClaimInAServerMatch) {
    const std::vector<Player> players = Players(3);
    const Player& stranger = players[2];
    const MatchOpened opened = Open({players[0], players[1]}, 5000);
    ASSERT_TRUE(opened.ok());
    const std::string guessed = "srv-" + backend::RandomHex(16);
    struct Request {
        int64_t amount;
        const char* reason;
    };
    const Request requests[] = {{-1, "stake"},      {-5000, "stake"},      {10000, "payout"},
                                {1, "payout"},      {5000, "draw-refund"}, {100, "video-reward"},
                                {-1, "unspecified"}};
    int n = 0;
    std::set<std::string> bodies;
    for (const Player* who : {&players[0], &stranger}) {
        for (const std::string& match :
             {opened.match, guessed, std::string("SRV-") + opened.match.substr(4), std::string("srv-1")}) {
            for (const Request& r : requests) {
                SCOPED_TRACE(std::string(r.reason) + " " + match);
                const Answer a = api().Coins(*who, r.amount, r.reason, match, "h-" + std::to_string(++n));
                EXPECT_EQ(a.status, 403);
                EXPECT_EQ(a.code(), "server-match");
                bodies.insert(a.body.dump());
            }
        }
    }
    EXPECT_EQ(bodies.size(), 1u) << "the answers tell the ids apart";
    // The server link with a player's token, the operator's key, or none: refused before any id is looked up.
    std::set<std::string> linkBodies;
    for (const std::string& key : {players[0].token, std::string(kOperatorKey), std::string()}) {
        for (const std::string& match : {opened.match, guessed}) {
            const Answer settle = Server("/server/matches/" + match + "/result",
                                         {{"outcome", "winner"}, {"winner", players[0].id}}, key);
            EXPECT_EQ(settle.status, 403);
            linkBodies.insert(settle.body.dump());
        }
        const Answer open =
            Server("/server/matches",
                   {{"kind", "snl"}, {"stake", 100}, {"players", {players[0].id}}, {"seats", 2}}, key);
        EXPECT_EQ(open.status, 403);
        linkBodies.insert(open.body.dump());
    }
    EXPECT_EQ(linkBodies.size(), 1u);
    EXPECT_EQ(api().Balance(players[0]), 0);
    EXPECT_EQ(api().Balance(players[1]), 0);
    EXPECT_EQ(api().Balance(stranger), 5000);
    for (const Player& p : players) {
        EXPECT_EQ(api().Review(p.id)["ledger"].size(), p.id == stranger.id ? 1u : 2u);
    }
    // The honest result still pays.
    EXPECT_TRUE(service_->SettleMatch(opened.match, MatchResult::Win(players[1].id)).ok());
    EXPECT_EQ(api().Balance(players[1]), 10000);
    // Matches the client names itself keep today's path.
    EXPECT_EQ(api().Coins(stranger, -100, "stake", "m-0123456789abcdef0123456789abcdef", "own").status, 200);
}

TEST_P(MatchesTest, TheServerLinkOpensOnceForARetriedRequest) {
    const std::vector<Player> players = Players(2);
    const json body{
        {"kind", "chess"}, {"stake", 25000 / 5}, {"players", Ids(players)}, {"request", "open-1"}};
    const Answer first = Server("/server/matches", body);
    ASSERT_EQ(first.status, 201) << first.body.dump();
    const Answer again = Server("/server/matches", body);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["match"], first.body["match"]);
    EXPECT_EQ(again.body["repeated"], true);
    EXPECT_EQ(api().Balance(players[0]), 0);
    json other = body;
    other["stake"] = 100;
    EXPECT_EQ(Server("/server/matches", other).code(), "request-reused");
    const Answer settled = Server("/server/matches/" + first.body["match"].get<std::string>() + "/result",
                                  {{"outcome", "draw"}});
    EXPECT_EQ(settled.status, 200) << settled.body.dump();
    EXPECT_EQ(settled.body["paid"].size(), 2u);
    EXPECT_EQ(api().Balance(players[0]), 5000);
    EXPECT_EQ(Server("/server/matches/srv-unknown/result", {{"outcome", "draw"}}).status, 404);
    EXPECT_EQ(
        Server("/server/matches/" + first.body["match"].get<std::string>() + "/result", {{"outcome", "lost"}})
            .code(),
        "bad-value");
}

template <typename T>
struct Answered {
    std::promise<T> promise;
    std::thread::id thread;
    void Take(T value) {
        thread = std::this_thread::get_id();
        promise.set_value(std::move(value));
    }
};

// The two ledgers a room server can use, each answering on a thread of its own.
TEST_P(MatchesTest, BothLedgersOpenAndSettleWithoutBlockingTheCaller) {
    const std::vector<Player> players = Players(2);
    backend::LocalMatchLedger local(*service_);
    backend::RemoteMatchLedger remote("http://127.0.0.1:" + std::to_string(port()), kServerKey);
    int round = 0;
    for (backend::MatchLedger* ledger : std::initializer_list<backend::MatchLedger*>{&local, &remote}) {
        SCOPED_TRACE(ledger == &local ? "local" : "remote");
        Answered<MatchOpened> opened;
        ledger->Open("snl", 500, Ids(players), [&](MatchOpened o) { opened.Take(std::move(o)); });
        const MatchOpened o = opened.promise.get_future().get();
        ASSERT_TRUE(o.ok()) << o.refusal << ": " << o.message;
        EXPECT_NE(opened.thread, std::this_thread::get_id());
        Answered<MatchSettlement> settled;
        ledger->Settle(o.match, MatchResult::Win(players[round].id),
                       [&](MatchSettlement s) { settled.Take(std::move(s)); });
        const MatchSettlement s = settled.promise.get_future().get();
        ASSERT_TRUE(s.ok()) << s.refusal << ": " << s.message;
        EXPECT_NE(settled.thread, std::this_thread::get_id());
        ASSERT_EQ(s.paid.size(), 1u);
        EXPECT_EQ(s.paid[0].player, players[round].id);
        EXPECT_EQ(s.paid[0].amount, 1000);
        EXPECT_EQ(s.kind, "snl");
        EXPECT_EQ(s.stake, 500);
        // A refusal comes the same way, naming who cannot cover.
        Answered<MatchOpened> refused;
        ledger->Open("snl", 50000, Ids(players), [&](MatchOpened r) { refused.Take(std::move(r)); });
        const MatchOpened r = refused.promise.get_future().get();
        EXPECT_EQ(r.refusal, "balance-too-low");
        EXPECT_EQ(r.shortPlayers.size(), 2u);
        ++round;
    }
    EXPECT_EQ(api().Balance(players[0]), 5000);
    EXPECT_EQ(api().Balance(players[1]), 5000);
}

TEST_P(MatchesTest, TheRemoteLedgerSaysWhenItCannotReachTheBackendOrIsRefused) {
    const std::vector<Player> players = Players(2);
    struct Case {
        const char* name;
        std::string url;
        std::string key;
        const char* refusal;
    };
    const Case cases[] = {
        {"WrongKey", "http://127.0.0.1:" + std::to_string(port()), "another-key-0123456789", "not-server"},
        {"NothingListening", "http://127.0.0.1:1", kServerKey, "unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend::RemoteMatchLedger remote(c.url, c.key);
        std::promise<MatchOpened> opened;
        remote.Open("snl", 500, Ids(players), [&](MatchOpened o) { opened.set_value(std::move(o)); });
        EXPECT_EQ(opened.get_future().get().refusal, c.refusal);
        std::promise<MatchSettlement> settled;
        remote.Settle("srv-x", MatchResult::Draw(),
                      [&](MatchSettlement s) { settled.set_value(std::move(s)); });
        EXPECT_EQ(settled.get_future().get().refusal, c.refusal);
    }
    EXPECT_EQ(api().Balance(players[0]), 5000);
}

TEST_P(MatchesTest, ALedgerGoingAwayAnswersEveryCallStillWaiting) {
    const std::vector<Player> players = Players(2);
    std::atomic<int> answered{0};
    {
        backend::LocalMatchLedger ledger(*service_, 1);
        for (int i = 0; i < 20; ++i) {
            ledger.Open("snl", 100, Ids(players), [&](MatchOpened o) { answered += o.ok(); });
        }
    }
    EXPECT_EQ(answered.load(), 20);
    EXPECT_EQ(api().Balance(players[0]), 3000);
}

TEST_P(MatchesTest, TheOperatorSeesThePlayersMatches) {
    const std::vector<Player> players = Players(2);
    const MatchOpened settled = Open(players, 1000, 0, "chess");
    ASSERT_TRUE(service_->SettleMatch(settled.match, MatchResult::Win(players[1].id)).ok());
    clock_.Advance(1000);
    const MatchOpened open = Open(players, 100);
    const json matches = api().Review(players[0].id)["matches"];
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0]["id"], open.match);  // newest first
    EXPECT_EQ(matches[0]["state"], "open");
    EXPECT_EQ(matches[0]["outcome"], nullptr);
    EXPECT_EQ(matches[1]["id"], settled.match);
    EXPECT_EQ(matches[1]["kind"], "chess");
    EXPECT_EQ(matches[1]["stake"], 1000);
    EXPECT_EQ(matches[1]["state"], "settled");
    EXPECT_EQ(matches[1]["outcome"], "winner");
    EXPECT_EQ(matches[1]["winner"], players[1].id);
    EXPECT_EQ(matches[1]["players"], json::array({{{"id", players[0].id}, {"name", "P0"}},
                                                  {{"id", players[1].id}, {"name", "P1"}}}));
}

// A store made before the server's matches existed opens with its data and gets them.
TEST_P(MatchesTest, AStoreWithoutTheMatchTablesKeepsItsDataAndGetsThem) {
    const std::vector<Player> players = Players(2);
    ASSERT_EQ(api().Coins(players[0], -100, "stake", "m-old", "r").status, 200);
    TearDown();
    {
        std::string error;
        auto db = backend::OpenStore(url_, error, 1);
        ASSERT_TRUE(db) << error;
        db->Transaction([](backend::Connection& c) {
            c.Script(
                "DROP INDEX ledger_match; DROP INDEX server_match_players_player;"
                " DROP TABLE server_match_players; DROP TABLE server_matches;");
        });
    }
    Start();
    EXPECT_EQ(api().Balance(players[0]), 4900);
    const MatchOpened opened = Open(players, 500);
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_TRUE(service_->SettleMatch(opened.match, MatchResult::Draw()).ok());
    EXPECT_EQ(api().Review(players[0].id)["ledgerSum"], 4900);
}

BACKEND_STORES(MatchesTest);

// The server binary with its key file, and a room server's ledger in this process reaching it over the link;
// the key never shows in the server's log.
TEST(MatchLinkTest, ARoomServerInAnotherProcessOpensAndSettlesMatches) {
    const std::string dir = TestDir("match-link");
    std::ofstream(dir + "/server.key") << kServerKey << "\n";
    BackendProcess server("sqlite:" + dir + "/store.db", dir, {"--server-key-file", dir + "/server.key"});
    ASSERT_TRUE(server.WaitReady()) << server.Log();
    Api api(server.port);
    const Player a = api.Login("A"), b = api.Login("B");
    backend::RemoteMatchLedger ledger("http://127.0.0.1:" + std::to_string(server.port), kServerKey);
    std::promise<MatchOpened> opened;
    ledger.Open("chess", 5000, {a.id, b.id}, [&](MatchOpened o) { opened.set_value(std::move(o)); });
    const MatchOpened o = opened.get_future().get();
    ASSERT_TRUE(o.ok()) << o.refusal << ": " << o.message;
    EXPECT_EQ(api.Balance(a), 0);
    std::promise<MatchSettlement> settled;
    ledger.Settle(o.match, MatchResult::Win(b.id),
                  [&](MatchSettlement s) { settled.set_value(std::move(s)); });
    const MatchSettlement s = settled.get_future().get();
    ASSERT_TRUE(s.ok()) << s.refusal << ": " << s.message;
    EXPECT_EQ(api.Balance(b), 10000);
    EXPECT_EQ(api.Get("/profile", b.token).body["userData"]["TwoPlayerWins"], "1");
    server.Kill(SIGTERM);
    EXPECT_EQ(server.Log().find(kServerKey), std::string::npos);
    EXPECT_NE(server.Log().find("POST /server/matches 201"), std::string::npos) << server.Log();
}

}  // namespace
}  // namespace backendtest
