#pragma once

#include <memory>
#include <string>

namespace engine {
class Object;
}
namespace adnet {
class BannerAd;
}

// The banner of the app-wide ad manager: one at a time, shown at the bottom of the screen once loaded.
class BannerAdHandler {
public:
    BannerAdHandler();
    ~BannerAdHandler();

    std::string BANNER_AD_ID;
    std::unique_ptr<adnet::BannerAd> adView;  // the current banner, or none
    engine::Object* gameObject = nullptr;     // host the ad registers with

    void SetAdId(engine::Object* host, const std::string& id);
    // Replaces the current banner with a new one, shown once it has loaded.
    void LoadBannerAd();
    void DisposeAd();
};
