/*
 * Maps each coin reason to a fixed lower-case tag; a value outside the enum reads as
 * "unspecified", so the result is never null.
 */
#include "platform/shell/CoinTag.h"

namespace shell {

const char* ToString(CoinReason reason) {
    switch (reason) {
        case CoinReason::Unspecified: return "unspecified";
        case CoinReason::Stake: return "stake";
        case CoinReason::Payout: return "payout";
        case CoinReason::DrawRefund: return "draw-refund";
        case CoinReason::VideoReward: return "video-reward";
        case CoinReason::CashOut: return "cash-out";
    }
    return "unspecified";
}

}  // namespace shell
