/*
 * Takes the first tier that reaches the rank, then applies the statistic's own prize and divisor.
 */
#include "services/PrizeTable.h"

int64_t PrizeTable::PrizeFor(int position, const std::string& statistic) const {
    const int rank = position + 1;
    for (const Tier& tier : tiers) {
        // Tiers must rise by lastRank: rank 5 passes 1 and 3 and stops at 7.
        if (rank <= tier.lastRank) {
            auto own = tier.byStatistic.find(statistic);
            int64_t prize = own == tier.byStatistic.end() ? tier.prize : own->second;
            auto divisor = divisorByStatistic.find(statistic);
            if (divisor != divisorByStatistic.end() && divisor->second > 0) {
                prize /= divisor->second;
            }
            return prize;
        }
    }
    return 0;
}

PrizeTable PrizeTable::Standard() {
    PrizeTable t;
    // Rank 60 gives 500 / 100 = 5 daily, 200 / 10 = 20 weekly and 200 monthly.
    t.tiers = {
        {1, 100000, {}},
        {3, 50000, {}},
        {7, 25000, {}},
        {17, 10000, {}},
        {27, 5000, {}},
        {37, 2500, {}},
        {57, 1000, {}},
        {64, 500, {{"Monthly Wins", 200}, {"Weekly Wins", 200}}},
        {100, 500, {{"Monthly Wins", 100}, {"Weekly Wins", 200}}},
    };
    t.divisorByStatistic = {{"Weekly Wins", 10}, {"Daily Wins", 100}};
    return t;
}
