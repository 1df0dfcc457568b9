/*
 * Checks that stakes, payouts and draw refunds each reach the profile as one coin change tagged
 * with a reason and a match id. A ledger backend records the changes, so the test can compare them
 * with the balance the store reports. It also checks that generated match ids differ from one
 * another.
 */
#include "platform/shell/Stakes.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Log.h"
#include "platform/shell/ProfileStore.h"
#include "tests/shell/CoinLedger.h"

namespace {

using shell::CoinReason;

// amount is what the caller passes, delta the signed effect on the balance: a stake of 300 gives
// -300, a payout of 600 gives +600.
struct StakeCase {
    const char* name;
    void (*move)(ProfileStore&, const std::string&, int64_t);
    int64_t amount;
    int64_t delta;  // 0: nothing is sent
    CoinReason reason;
};

TEST(StakesTest, EachMoveIsOneTaggedChangeAndNothingForNoCoins) {
    engine::Log::SetEcho(false);
    const StakeCase cases[] = {
        {"stake", shell::TakeStake, 300, -300, CoinReason::Stake},
        {"payout", shell::PayPayout, 600, 600, CoinReason::Payout},
        {"draw refund", shell::RefundDraw, 300, 300, CoinReason::DrawRefund},
        {"no stake", shell::TakeStake, 0, 0, CoinReason::Stake},
        {"no payout", shell::PayPayout, 0, 0, CoinReason::Payout},
        {"negative refund", shell::RefundDraw, -5, 0, CoinReason::DrawRefund},
    };
    for (const StakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileStore profile;
        auto ledger = std::make_unique<CoinLedger>();
        // Taken before the ledger moves into the store, since the test can't reach the ledger
        // afterwards.
        auto rows = ledger->rows;
        profile.Open(std::move(ledger), {"Ann", 1000});
        // Cleared after Open, so the empty-log check below covers only the move itself.
        engine::Log::ClearMemory();
        c.move(profile, "m-1", c.amount);
        EXPECT_EQ(profile.GetCoins(), 1000 + c.delta);
        // The store logs a refusal for amounts of 0 or less, so a move has to return before
        // calling it. For 0 and -5 the balance stays 1000.
        if (c.delta == 0) {
            EXPECT_TRUE(rows->empty());
            EXPECT_TRUE(engine::Log::Lines().empty()) << "a game without coins is no error";
            continue;
        }
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().delta, c.delta);
        EXPECT_EQ(rows->front().reason, c.reason);
        EXPECT_EQ(rows->front().match, "m-1");
    }
}

TEST(StakesTest, MatchIdsDoNotRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        ids.insert(shell::NewMatchId());
    }
    // A set drops duplicates, so one repeated id would leave fewer than 1000.
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(ids.begin()->rfind("m-", 0), 0u);
}

}  // namespace
