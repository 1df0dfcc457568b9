#pragma once

// The interstitial frequency gate: at most one interstitial per 30 seconds of engine time. Kept in memory
// only; the first interstitial of a run always passes.
class DelayHandler {
public:
    static float lastAdShownTime;
    static float timeNow;

    static bool CanShowAd();
    static void SaveAdShownTimeStamp();
    // Opens the gate again (a new engine, tests).
    static void Reset();
};
