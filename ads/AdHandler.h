#pragma once

#include <memory>
#include <string>

#include "ads/AdCallbacks.h"
#include "ads/BannerAdHandler.h"
#include "ads/InterstitialAdHandler.h"
#include "ads/RewardAdHandler.h"
#include "platform/engine/Component.h"

namespace engine {
class AudioSource;
}

// The app-wide ad manager on ad network A: banner, interstitials (at most one per 30 seconds) and rewarded
// videos that pay coins through the profile store. It also plays the menu music (the AudioSource on its
// object) while "MenuScene" is active. The menu scene carries it; the first one lives for the whole run,
// later ones remove themselves.
//
// Callers use AdHandler::Instance, which is null until the menu scene has been built once:
//     if (AdHandler::Instance) AdHandler::Instance->ShowInterstitialAd([this] { GoOn(); });
class AdHandler : public engine::Component {
public:
    static AdHandler* Instance;

    AdHandler();
    ~AdHandler() override;

    std::unique_ptr<BannerAdHandler> bannerAdHandler;
    std::unique_ptr<InterstitialAdHandler> interstitialAdHandler;
    std::unique_ptr<RewardAdHandler> rewardAdHandler;
    bool isplaying = false;

    // Placement ids; when left empty at start they come from the ad settings.
    std::string bannerPlacementId;
    std::string interstitialPlacementId;
    std::string rewardPlacementId;
    bool placementIdsFromSettings = true;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitialAd(InterstitialAdClosedCallBack callback = {});
    void ShowRewardAd(RewardAdSuccessCallBack success, RewardAdFailedCallBack failed);
    // The rewarded video with the coin reward (the menu's "watch a video" button).
    void ShowVideo();
    bool isRewardAdLoaded() const;
    // A short message over the current scene ("+100", "no video is ready"), gone after two seconds.
    void ShowNotice(const std::string& text);
    void HideNotice();

    void InitAds(const std::string& bannerId, const std::string& interstitialId, const std::string& rewardId);
    void LoadAds();
    void OnAdReward();
    void OnAdFaild();

    const char* TypeName() const override { return "AdHandler"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    bool removed_ = false;
    engine::AudioSource* music_ = nullptr;  // the menu music, on the same object
};
