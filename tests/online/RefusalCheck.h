#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"

namespace onlinetest {

// Checks how a received message fared, with the log cleared before it came: `expected` null, it was taken
// and nothing was logged; otherwise it was refused for a reason holding `expected`, logged once as
// `logPrefix` followed by that reason.
inline void ExpectRefusal(const std::string& refusal, const char* expected, const std::string& logPrefix) {
    int logged = 0;
    for (const std::string& l : engine::Log::Lines())
        logged += l.find(" refused: ") != std::string::npos;
    if (!expected) {
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(logged, 0);
        return;
    }
    EXPECT_NE(refusal.find(expected), std::string::npos) << refusal;
    EXPECT_EQ(logged, 1) << "a refusal is logged once";
    EXPECT_TRUE(engine::Log::Contains(logPrefix + refusal));
}

}  // namespace onlinetest
