// The backend's cache of sessions: what it answers without the store, and what it forgets when full.
#include <gtest/gtest.h>

#include "server/backend/SessionCache.h"

namespace {

TEST(SessionCacheTest, AnswersCachedSessionsUntilTheyExpire) {
    backend::SessionCache cache;
    cache.Remember("h-ann", "ann", 2000, 0);
    struct Case {
        const char* name;
        std::string hash;
        int64_t nowMs;
        std::optional<std::string> player;
    };
    const Case cases[] = {
        {"Cached", "h-ann", 1999, "ann"},
        {"NotCached", "h-bob", 0, std::nullopt},
        {"ExpiredIsInvalid", "h-ann", 2000, ""},
        {"ThenForgotten", "h-ann", 2000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.Find(c.hash, c.nowMs), c.player);
    }
    EXPECT_EQ(cache.size(), 0u);
}

TEST(SessionCacheTest, AFullCacheDropsTheExpiredThenTheSessionEndingFirst) {
    backend::SessionCache cache(3);
    cache.Remember("h1", "p1", 100, 0);
    cache.Remember("h2", "p2", 300, 0);
    cache.Remember("h3", "p3", 200, 0);
    cache.Remember("h4", "p4", 400, 0);  // full, none expired: h1 ends first
    EXPECT_EQ(cache.Find("h1", 0), std::nullopt);
    EXPECT_EQ(cache.Find("h3", 0), "p3");
    cache.Remember("h5", "p5", 500, 250);  // h3 has expired by now: it alone goes
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.Find("h2", 250), "p2");
    EXPECT_EQ(cache.Find("h4", 250), "p4");
    EXPECT_EQ(cache.Find("h5", 250), "p5");
    cache.Remember("h2", "p2", 300, 250);  // known already: nothing is dropped
    EXPECT_EQ(cache.size(), 3u);
}

}  // namespace
