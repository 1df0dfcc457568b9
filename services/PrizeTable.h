#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The prizes shown beside the leaderboard ranks (only shown; nothing pays them). Scene data: each tier covers
// the ranks up to its last one, with a base prize that a statistic may replace; a statistic may then divide
// it (integer division).
struct PrizeTable {
    struct Tier {
        int lastRank = 0;  // rank shown, 1 is the best
        int64_t prize = 0;
        std::map<std::string, int64_t> byStatistic;  // replaces `prize` for that statistic
    };
    std::vector<Tier> tiers;  // in rising rank order
    std::map<std::string, int64_t> divisorByStatistic;

    // The prize for a 0-based position on the list of `statistic`; 0 past the last tier.
    int64_t PrizeFor(int position, const std::string& statistic) const;

    // The tiers the games ship with, for "Daily Wins", "Weekly Wins" and "Monthly Wins".
    static PrizeTable Standard();
};
