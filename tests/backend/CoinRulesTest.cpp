// The coin rules through the real HTTP port: what each reason may do, and that a refusal changes nothing.
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"

namespace backendtest {
namespace {

// One coin change as a test case writes it. Negative amounts take coins and positive ones add
// them. The match and request names are local to the case; the test adds a prefix before sending
// them.
struct Step {
    int who;  // player 0 or 1
    int64_t amount;
    std::string reason;
    std::string match;
    std::string request;  // empty: a fresh one
};

// A situation built up by accepted steps, then the one step under test with the answer expected
// for it.
struct RuleCase {
    std::string name;
    std::vector<Step> before;  // each must be accepted
    Step step;
    int status;
    std::string code;  // the refusal's code; empty when accepted
};

// Each case starts with two new players holding 5000 coins, hence 5000 may be staked and 5001 may
// not. A lone staker may be paid up to twice the stake, so 100 allows 200. With two stakers the
// limit is the sum of the stakes, so 100 + 100 also allows 200 but not 201. Earlier payouts count
// towards it: after 200, even 1 more is refused. A request id may come again only with the same
// change.
const std::vector<RuleCase> kRuleCases = {
    {"HouseGamePaysTwiceTheStake", {{0, -100, "stake", "m", ""}}, {0, 200, "payout", "m", ""}, 200, ""},
    {"HouseGamePaysNoMore",
     {{0, -100, "stake", "m", ""}, {0, 200, "payout", "m", ""}},
     {0, 1, "payout", "m", ""},
     409,
     "payout-exceeds-stakes"},
    {"HouseGameOverpaidAtOnce",
     {{0, -100, "stake", "m", ""}},
     {0, 201, "payout", "m", ""},
     409,
     "payout-exceeds-stakes"},
    {"PayoutWithoutStake", {}, {0, 200, "payout", "nothing-staked", ""}, 409, "no-stakes"},
    {"TwoPlayersWinnerTakesBoth",
     {{0, -100, "stake", "m", ""}, {1, -100, "stake", "m", ""}},
     {0, 200, "payout", "m", ""},
     200,
     ""},
    {"TwoPlayersNoHouseCover",
     {{0, -100, "stake", "m", ""}, {1, -100, "stake", "m", ""}},
     {0, 201, "payout", "m", ""},
     409,
     "payout-exceeds-stakes"},
    {"TwoPlayersBothClaimTheWin",
     {{0, -100, "stake", "m", ""}, {1, -100, "stake", "m", ""}, {0, 200, "payout", "m", ""}},
     {1, 200, "payout", "m", ""},
     409,
     "payout-exceeds-stakes"},
    {"PayoutToSomeoneWhoDidNotStake",
     {{0, -100, "stake", "m", ""}},
     {1, 100, "payout", "m", ""},
     403,
     "not-in-match"},
    {"DrawRefundsTheStake",
     {{0, -100, "stake", "m", ""}, {1, -100, "stake", "m", ""}},
     {0, 100, "draw-refund", "m", ""},
     200,
     ""},
    {"DrawRefundsNoMoreThanTheStake",
     {{0, -100, "stake", "m", ""}, {1, -300, "stake", "m", ""}},
     {0, 101, "draw-refund", "m", ""},
     409,
     "refund-exceeds-stake"},
    {"StakeMustTakeCoins", {}, {0, 100, "stake", "m", ""}, 400, "wrong-sign"},
    {"PayoutMustAddCoins", {{0, -100, "stake", "m", ""}}, {0, -100, "payout", "m", ""}, 400, "wrong-sign"},
    {"StakeNeedsAMatch", {}, {0, -100, "stake", "", ""}, 400, "missing-key"},
    {"StakeAboveTheBalance", {}, {0, -5001, "stake", "m", ""}, 409, "balance-too-low"},
    {"WholeBalanceMayBeStaked", {}, {0, -5000, "stake", "m", ""}, 200, ""},
    {"VideoRewardIsTheConfiguredAmount", {}, {0, 150, "video-reward", "", ""}, 400, "bad-amount"},
    {"VideoRewardsPerDay",
     {{0, 100, "video-reward", "", ""}, {0, 100, "video-reward", "", ""}, {0, 100, "video-reward", "", ""}},
     {0, 100, "video-reward", "", ""},
     429,
     "video-reward-limit"},
    {"UntaggedAdditionRefused", {}, {0, 100, "unspecified", "", ""}, 400, "untagged-addition"},
    {"UntaggedSubtractionAccepted", {}, {0, -100, "unspecified", "", ""}, 200, ""},
    {"CashOutOnlyThroughItsRequest", {}, {0, -100, "cash-out", "", ""}, 400, "bad-reason"},
    {"UnknownReason", {}, {0, 100, "gift", "", ""}, 400, "bad-reason"},
    {"ZeroAmount", {}, {0, 0, "unspecified", "", ""}, 400, "out-of-range"},
    {"HugeAmount", {}, {0, -10000000000000, "unspecified", "", ""}, 400, "out-of-range"},
    {"RequestIdReusedForAnotherChange",
     {{0, -100, "unspecified", "", "r-1"}},
     {0, -200, "unspecified", "", "r-1"},
     409,
     "request-reused"},
    {"RetryIsAnsweredAgainNotApplied",
     {{0, -100, "unspecified", "", "r-1"}},
     {0, -100, "unspecified", "", "r-1"},
     200,
     ""},
};

class CoinRulesTest : public BackendTest {};

TEST_P(CoinRulesTest, EachReasonIsCheckedAndARefusalChangesNothing) {
    // Runs on across the cases, so a generated request id is not used twice.
    int counter = 0;
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        const Player players[2] = {api().Login("A"), api().Login("B")};
        // Match ids are shared by all players: each case gets its own.
        const std::string prefix = c.name + "-";
        // An empty match stays empty, because prefixing it would hide the missing key that
        // StakeNeedsAMatch needs. A named request gets the case's prefix, so "r-1" is the same id
        // in both steps of one case but differs between cases.
        auto send = [&](const Step& s) {
            return api().Coins(players[s.who], s.amount, s.reason, s.match.empty() ? "" : prefix + s.match,
                               s.request.empty() ? "req-" + std::to_string(++counter) : prefix + s.request);
        };
        for (const Step& s : c.before) {
            // Ends the whole test, as the step under test would otherwise be judged from the wrong
            // starting state.
            ASSERT_EQ(send(s).status, 200);
        }
        // Taken after the preparing steps, so the comparison below shows the effect of the tested
        // step alone.
        const json before = api().Review(players[c.step.who].id);
        const Answer a = send(c.step);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        EXPECT_EQ(a.code(), c.code);
        const json after = api().Review(players[c.step.who].id);
        // An answered retry has status 200 and no code, just like an accepted change, but it must
        // not move the balance. The flag sends it to the same checks as a refusal.
        const bool repeated = a.body.is_object() && a.body.value("repeated", false);
        if (c.code.empty() && !repeated) {
            EXPECT_EQ(after["coins"].get<int64_t>(), before["coins"].get<int64_t>() + c.step.amount);
            EXPECT_EQ(after["ledger"].size(), before["ledger"].size() + 1);
        } else {
            EXPECT_EQ(after["coins"], before["coins"]);
            EXPECT_EQ(after["ledger"].size(), before["ledger"].size());
        }
        // The starting coins are a ledger row as well, so the rows add up to the full balance and
        // not just to the changes.
        EXPECT_EQ(after["ledgerSum"], after["coins"]);
    }
}

TEST_P(CoinRulesTest, VideoRewardsStartAgainTheNextUtcDay) {
    const Player p = api().Login("A");
    // Set after the login, which happened at noon on the same day, so the clock only moves
    // forward.
    clock_.Set(kNewYear2027 + 86400000 - 1000);  // one second before midnight
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(api().Coins(p, 100, "video-reward", "", "v" + std::to_string(i)).status, 200);
    }
    EXPECT_EQ(api().Coins(p, 100, "video-reward", "", "v3").status, 429);
    // Lands exactly on 00:00:00, which shows that midnight itself belongs to the new day. The
    // fixture allows three rewards a day, so v0 to v2 pass, v3 is refused and v4 passes: 5000 + 4
    // * 100 gives 5400.
    clock_.Advance(1000);
    EXPECT_EQ(api().Coins(p, 100, "video-reward", "", "v4").status, 200);
    EXPECT_EQ(api().Balance(p), 5400);
}

// Many clients at once on one balance: never below zero, each acknowledged change exactly once in the ledger.
TEST_P(CoinRulesTest, ConcurrentSpendingOfOneBalanceStopsAtZero) {
    const Player p = api().Login("A");
    constexpr int kThreads = 8, kEach = 20, kAmount = 50;  // 160 requests of 50 against 5000: 100 fit
    std::atomic<int> accepted{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A client per thread means a connection per thread, so the requests can really
            // overlap at the service.
            Api client(port());
            for (int i = 0; i < kEach; ++i) {
                // Every request has its own id, such as "t3-17", so none can be answered as a
                // repeat of another.
                const Answer a = client.Coins(p, -kAmount, "unspecified", "",
                                              "t" + std::to_string(t) + "-" + std::to_string(i));
                (a.status == 200 ? accepted : a.code() == "balance-too-low" ? refused : other)++;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // The balance is an exact multiple of the amount, so the count is exact too. Two requests
    // working from the same old balance would push it above 100.
    EXPECT_EQ(accepted.load(), 100);
    EXPECT_EQ(refused.load(), kThreads * kEach - 100);
    // A lost connection or a server error lands here instead of passing for a refusal.
    EXPECT_EQ(other.load(), 0);
    const json review = api().Review(p.id);
    EXPECT_EQ(review["coins"], 0);
    EXPECT_EQ(review["ledgerSum"], 0);
    // The final balance alone would not reveal a dip below zero along the way; the balance stored
    // with each row does.
    for (const json& row : review["ledger"]) {
        EXPECT_GE(row["balance"].get<int64_t>(), 0);
    }
}

TEST_P(CoinRulesTest, ConcurrentGamesOnManyBalancesKeepEveryLedgerSummed) {
    constexpr int kThreads = 8, kGames = 15;
    std::vector<Player> players;
    for (int t = 0; t < kThreads; ++t) {
        // All logins are done before the threads start, so the threads only read the vector and it
        // cannot move under them.
        players.push_back(api().Login("P" + std::to_string(t)));
    }
    std::atomic<int64_t> acknowledged[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Api client(port());
            // Each thread plays its own games and also stakes in a match shared with its neighbour.
            for (int g = 0; g < kGames; ++g) {
                const std::string own = "own-" + std::to_string(t) + "-" + std::to_string(g);
                // Integer division pairs the threads: 0 and 1 both use "pair-0-g", 6 and 7 both
                // use "pair-3-g".
                const std::string shared = "pair-" + std::to_string(t / 2) + "-" + std::to_string(g);
                const std::string r = std::to_string(t) + "-" + std::to_string(g);
                // The own game nets +10. In the shared match each thread asks for 14, the whole of
                // both stakes, so the two claims compete and timing decides which one is refused.
                struct {
                    int64_t amount;
                    const char* reason;
                    std::string match;
                } steps[] = {
                    {-10, "stake", own}, {20, "payout", own}, {-7, "stake", shared}, {14, "payout", shared}};
                int i = 0;
                for (const auto& s : steps) {
                    const Answer a =
                        client.Coins(players[t], s.amount, s.reason, s.match, r + "-" + std::to_string(i++));
                    // Only acknowledged changes are added up, because the outcome of the shared
                    // matches differs from run to run.
                    if (a.status == 200) {
                        acknowledged[t] += s.amount;
                    }
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    int64_t pairPayouts = 0;
    for (int t = 0; t < kThreads; ++t) {
        const json review = api().Review(players[t].id);
        EXPECT_EQ(review["ledgerSum"], review["coins"]);
        // A thread that wins no shared match ends at 5000 + 15 * (10 - 7) = 5045, one that wins
        // them all at 5000 + 15 * (10 + 7) = 5255. The acknowledgements say which value between
        // them is right.
        EXPECT_EQ(review["coins"].get<int64_t>(), 5000 + acknowledged[t].load());
        for (const json& row : review["ledger"]) {
            // rfind with position 0 tests for a prefix, which keeps the payouts of the threads'
            // own games out of the sum. The bound below is 8 * 15 * 7 = 840, the same as 60 shared
            // matches paying 14 each.
            pairPayouts += row["reason"] == "payout" && row["match"].get<std::string>().rfind("pair-", 0) == 0
                               ? row["amount"].get<int64_t>()
                               : 0;
        }
    }
    // Every shared match had two stakes of 7: the pairs together were paid at most what they staked.
    EXPECT_LE(pairPayouts, int64_t{kThreads} * kGames * 7 + 0);
}

TEST_P(CoinRulesTest, ARetryRacingItsOriginalIsAppliedOnce) {
    const Player p = api().Login("A");
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            Api client(port());
            // All eight threads send the same id with the same change, so whichever comes first is
            // the original and the others are its retries.
            ok += client.Coins(p, -250, "unspecified", "", "the-same-request").status == 200;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(ok.load(), 8);  // every copy gets the answer
    const json review = api().Review(p.id);
    // 5000 - 250; a second application would leave 4500.
    EXPECT_EQ(review["coins"], 4750);
    EXPECT_EQ(review["ledger"].size(), 2u);  // the start and one change
}

// Both stores are needed here, since how racing changes are kept apart also depends on the
// database underneath.
BACKEND_STORES(CoinRulesTest);

}  // namespace
}  // namespace backendtest
