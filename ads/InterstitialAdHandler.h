#pragma once

#include <memory>
#include <string>

#include "ads/AdCallbacks.h"

namespace engine {
class Object;
}
namespace adnet {
class InterstitialAd;
}

// The interstitial of the app-wide ad manager, behind the 30-second gate. A caller's closed callback always
// runs exactly once: at once when nothing is shown, on close otherwise.
class InterstitialAdHandler {
public:
    InterstitialAdHandler();
    ~InterstitialAdHandler();

    std::string INTERSTITIAL_AD_ID;
    std::unique_ptr<adnet::InterstitialAd> interstitialAd;  // the current ad, or none
    bool isLoaded = false;
    engine::Object* gameObject = nullptr;
    InterstitialAdClosedCallBack interstitialAdClosedCallBack;

    void SetAdId(engine::Object* host, const std::string& id);
    void LoadInterstitialAd();
    void ShowInterstitialAd(InterstitialAdClosedCallBack callback);

private:
    void OnClosed();
};
