#pragma once

#include <cstddef>

namespace assets {

// The cash-out offers: the payout label a screen shows and a request carries, and its price in coins. The
// offer list is laid out from this table, and the backend accepts a request only for one of its rows.
struct CashOutOffer {
    const char* payout;
    const char* price;
};

inline constexpr CashOutOffer kCashOutOffers[] = {
    {"$1", "10000"},
    {"$5", "45000"},
    {"INR 100", "12000"},
    {"$10", "85000"},
};

}  // namespace assets
