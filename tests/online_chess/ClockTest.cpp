#include <gtest/gtest.h>

#include "online_chess/ChessboardUI.h"
#include "rules/chess/Clock.h"

namespace {

using MultiPlayerChess::ChessboardUI;
using MultiPlayerChess::Clock;
using MultiPlayerChess::Color;

TEST(ClockTest, FirstSwitchStartsBlackWithoutChargingWhite) {
    // White's first move is free, and Black runs from 100: 600 - 30 = 570 at 130, then 560 fixed
    // at 140, when White starts to pay.
    Clock clock(600);
    EXPECT_FLOAT_EQ(clock.GetTime(Color::White, 50), 600);  // nobody on move yet
    clock.SwitchPlayer(100);                                // White's first move
    EXPECT_FLOAT_EQ(clock.GetTime(Color::White, 130), 600);
    EXPECT_FLOAT_EQ(clock.GetTime(Color::Black, 130), 570);
    clock.SwitchPlayer(140);  // Black moved after 40 s
    EXPECT_FLOAT_EQ(clock.GetTime(Color::Black, 500), 560);
    EXPECT_FLOAT_EQ(clock.GetTime(Color::White, 150), 590);
}

TEST(ClockTest, TimeNeverGoesBelowZeroAndStopFreezesIt) {
    Clock clock(10);
    clock.SwitchPlayer(0);
    clock.SwitchPlayer(25);  // Black overstepped by 15 s
    EXPECT_FLOAT_EQ(clock.GetTime(Color::Black, 30), 0);
    EXPECT_FLOAT_EQ(clock.GetTime(Color::White, 30), 5);
    clock.Stop();
    // The turn that was running when the clock stopped is not charged, so White is back at 10.
    EXPECT_FLOAT_EQ(clock.GetTime(Color::White, 100), 10);
    clock.SwitchPlayer(200);
    EXPECT_EQ(clock.CurrentPlayer(), Color::White);
}

TEST(ClockTest, TimeIsShownWithTenthsBelowAMinute) {
    // Digits are cut off, not rounded: 59.95 shows 59.9 and 61.9 shows 01:01.
    const std::pair<float, const char*> cases[] = {{600, "10:00"},     {60, "01:00"},  {59.95f, "00:59.9"},
                                                   {9.04f, "00:09.0"}, {0, "00:00.0"}, {-3, "00:00.0"},
                                                   {61.9f, "01:01"}};
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(ChessboardUI::FormatTime(seconds), text) << seconds;
    }
}

}  // namespace
