#pragma once

#include <functional>

// What callers of the ad manager pass: no arguments, no result; an empty function means "none".
using InterstitialAdClosedCallBack = std::function<void()>;
using RewardAdSuccessCallBack = std::function<void()>;
using RewardAdFailedCallBack = std::function<void()>;
