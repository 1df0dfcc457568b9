#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/ads/AdSettings.h"

namespace engine {
class Object;
}

// Ad network A: banners, interstitials and rewarded videos by placement id, served from the house inventory.
// An ad object is created by the caller, registered with a host object, loaded, shown and disposed; its
// notices arrive on the main thread. Destroying an ad disposes it; its notices stop.
namespace adnet {

class NetworkA {
public:
    static NetworkA& Get();
    // `enabled` off is a build without ads: the ad manager then loads nothing.
    void Configure(const NetworkASettings& settings, bool enabled = true);
    const NetworkASettings& settings() const { return settings_; }
    bool enabled() const { return enabled_; }
    AdService& service() { return service_; }
    // Whether a placement id is one this network can serve (15 digits, '_', 15 digits).
    static bool ValidPlacementId(const std::string& id);

private:
    NetworkA();
    NetworkASettings settings_;
    bool enabled_ = true;
    AdService service_;
};

// The notices every kind of ad of network A gives.
struct AdNotices {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onError;
    std::function<void()> onImpression;
    std::function<void()> onClick;
    std::function<void()> onClosed;  // interstitials and videos
};

// A banner of the given height (canvas units) drawn at the bottom of the screen once shown.
class BannerAd {
public:
    BannerAd(std::string placementId, float height = 50);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    AdNotices notices;
    void Register(engine::Object* host);
    void LoadAd();
    bool IsLoaded() const;
    // Draws it at the bottom of the screen (after it loaded; before, nothing happens).
    void ShowAtBottom();
    void Dispose();

    const std::string& placementId() const;
    engine::Object* view() const;  // the drawn banner, or null

private:
    struct State;
    std::shared_ptr<State> state_;
};

// What interstitials and rewarded videos share: a whole-screen overlay with a close button, loaded, shown
// once per load and disposed the same way. Only how each kind dresses its overlay differs.
class OverlayAd {
public:
    OverlayAd(const OverlayAd&) = delete;
    OverlayAd& operator=(const OverlayAd&) = delete;

    AdNotices notices;
    void Register(engine::Object* host);
    void LoadAd();
    // Loaded and not yet shown: each loaded ad is shown once.
    bool IsLoaded() const;
    void Dispose();
    engine::Object* view() const;

protected:
    explicit OverlayAd(std::string placementId);
    ~OverlayAd();

    struct State;
    std::shared_ptr<State> state_;
};

// A full-screen interstitial whose close button appears after a few seconds.
class InterstitialAd : public OverlayAd {
public:
    explicit InterstitialAd(std::string placementId);
    // Shows the loaded ad; false when none is loaded or it was shown already.
    bool Show();
};

// A full-screen rewarded video with a countdown; it logs its impression once it has played a moment. The
// player may close it at any time.
class RewardedVideoAd : public OverlayAd {
public:
    explicit RewardedVideoAd(std::string placementId);
    bool Show();
};

}  // namespace adnet
