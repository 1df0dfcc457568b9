#pragma once

#include <string>

namespace shell {

// Why coins move. The backend that holds the balance checks each change against its reason: a match pays out
// no more than was staked for it, a video reward is limited per day, and so on.
enum class CoinReason {
    Unspecified,
    Stake,        // taken when a game with coins at stake starts
    Payout,       // paid to the winner of such a game
    DrawRefund,   // a drawn game gives the stake back
    VideoReward,  // a watched rewarded video
    CashOut,      // held for a cash-out request
};

// A coin change's reason and, for a match, the match it belongs to; `requestId` makes a retry idempotent
// (empty: the store makes one).
struct CoinTag {
    CoinReason reason = CoinReason::Unspecified;
    std::string match;
    std::string requestId;
};

const char* ToString(CoinReason reason);

}  // namespace shell
