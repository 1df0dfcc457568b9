// Messages that come before a scene's start step are handled after it, in the order they came.
#include <gtest/gtest.h>

#include <string>

#include "platform/online/StartGate.h"

namespace {

TEST(StartGateTest, KeepsMessagesUntilOpenAndHandlesThemInTheirOrder) {
    online::StartGate gate;
    std::string handled;
    gate.Pass([&] { handled += "a"; });
    gate.Pass([&] {
        handled += "b";
        // Handled on the way: after the rest of what was kept, not before it.
        gate.Pass([&] { handled += "d"; });
    });
    gate.Pass([&] { handled += "c"; });
    EXPECT_EQ(handled, "");
    EXPECT_EQ(gate.Held(), 3u);

    gate.Open();
    EXPECT_EQ(handled, "abcd");
    EXPECT_EQ(gate.Held(), 0u);
    gate.Pass([&] { handled += "e"; });
    EXPECT_EQ(handled, "abcde");
    gate.Open();  // a second opening plays nothing again
    EXPECT_EQ(handled, "abcde");
}

}  // namespace
