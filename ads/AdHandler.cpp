/*
 * Runs ad network A for the whole app through one surviving component and plays the menu music.
 * The first instance builds the three ad handlers in OnCreate, hands them their placement ids in
 * OnStart and loads them if the network is enabled. From then on requests go through the static
 * Instance to the matching handler, and the outcome comes back through the callbacks passed in.
 * ShowVideo adds a coin reward and short on-screen notices to the plain rewarded video, while
 * OnUpdate starts and mutes the music as the active scene changes.
 */
#include "ads/AdHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdIds.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wiring.h"
#include "platform/engine/UiKit.h"
#include "platform/shell/ShellState.h"

AdHandler* AdHandler::Instance = nullptr;

namespace {
// ShowNotice and HideNotice find the notice by this name, so another object carrying it could be
// destroyed in its place.
constexpr const char* kNoticeName = "AdNotice";
constexpr double kNoticeSeconds = 2.0;
}  // namespace

AdHandler::AdHandler() {
    RegisterMethod("ShowVideo", [this] { ShowVideo(); });
    RegisterMethod("ShowBanner", [this] { ShowBanner(); });
    RegisterMethod("HideBanner", [this] { HideBanner(); });
    // Called by name, the interstitial gets the default empty callback, so nothing is told when it
    // closes.
    RegisterMethod("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
    // Registered because ShowNotice schedules it by name through Invoke.
    RegisterMethod("HideNotice", [this] { HideNotice(); });
}

AdHandler::~AdHandler() {
    // The check keeps a duplicate's end from clearing the pointer to the surviving manager.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void AdHandler::OnCreate() {
    if (Instance && Instance != this) {
        // The menu scene carries an ad manager each time it loads; the first one serves the whole run.
        removed_ = true;
        // A duplicate keeps its object and only this component is disabled. It never gets handlers
        // or music, which is why OnStart tests removed_ and ShowVideo goes through Instance.
        SetEnabled(false);
        return;
    }
    Instance = this;
    music_ = engine::Wiring::Get<engine::AudioSource>(object());
    // Its handlers exist from creation, so a request made before the first frame finds them.
    bannerAdHandler = std::make_unique<BannerAdHandler>();
    interstitialAdHandler = std::make_unique<InterstitialAdHandler>();
    rewardAdHandler = std::make_unique<RewardAdHandler>();
    engine().KeepAcrossLoads(&object());
}

void AdHandler::OnStart() {
    if (removed_) {
        return;
    }
    // With the flag true, its default, the settings overwrite the three ids; ids assigned by hand
    // count only when it is false.
    if (placementIdsFromSettings) {
        const adnet::NetworkASettings& s = adnet::NetworkA::Get().settings();
        bannerPlacementId = s.bannerId;
        interstitialPlacementId = s.interstitialId;
        rewardPlacementId = s.rewardId;
    }
    Instance->InitAds(bannerPlacementId, interstitialPlacementId, rewardPlacementId);
}

void AdHandler::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void AdHandler::InitAds(const std::string& bannerId, const std::string& interstitialId,
                        const std::string& rewardId) {
    // The ids must be set before LoadAds, because a handler without a usable id returns from its
    // load without doing anything.
    bannerAdHandler->SetAdId(&object(), bannerId);
    interstitialAdHandler->SetAdId(&object(), interstitialId);
    rewardAdHandler->SetAdId(&object(), rewardId);
    // Only the build that shows ads loads them; elsewhere every request takes its "not loaded" way.
    if (adnet::NetworkA::Get().enabled()) {
        LoadAds();
    }
}

void AdHandler::LoadAds() {
    bannerAdHandler->LoadBannerAd();
    interstitialAdHandler->LoadInterstitialAd();
    rewardAdHandler->LoadRewardAd();
}

void AdHandler::ShowBanner() {
    if (bannerAdHandler) {
        // Showing means loading a fresh banner, which appears from its own loaded notice. A banner
        // already up is thrown away first.
        bannerAdHandler->LoadBannerAd();
    }
}

void AdHandler::HideBanner() {
    if (bannerAdHandler) {
        bannerAdHandler->DisposeAd();
    }
}

void AdHandler::ShowInterstitialAd(InterstitialAdClosedCallBack callback) {
    // The callback may run before this returns, when the gate is closed or no ad is loaded, so
    // callers should finish their own preparations before calling.
    interstitialAdHandler->ShowInterstitialAd(std::move(callback));
}

void AdHandler::ShowRewardAd(RewardAdSuccessCallBack success, RewardAdFailedCallBack failed) {
    rewardAdHandler->ShowRewardAd(std::move(success), std::move(failed));
}

void AdHandler::ShowVideo() {
    // A button in a reloaded menu scene may be bound to a duplicate, which has no handlers, so the
    // work goes to the surviving instance.
    AdHandler* self = Instance ? Instance : this;
    // Read before the request, because a video that starts showing clears isLoaded and would then
    // look as if none had been ready.
    const bool ready = self->isRewardAdLoaded();
    self->ShowRewardAd([self] { self->OnAdReward(); }, [self] { self->OnAdFaild(); });
    if (!ready) {
        if (!adnet::NetworkA::Get().enabled()) {
            self->ShowNotice("Videos are switched off.");
            return;
        }
        // The player asked: say so, and load one for the next try (a failed load is not retried by itself).
        self->ShowNotice("No video is ready yet. Try again in a moment.");
        if (self->rewardAdHandler) {
            self->rewardAdHandler->LoadRewardAd();
        }
    }
}

void AdHandler::ShowNotice(const std::string& text) {
    engine::Object* old = engine().Find(kNoticeName);
    // One notice at a time: a new text replaces the one still showing.
    if (old) {
        engine().Destroy(old);
    }
    engine::Object* canvas = engine::MakeCanvas(engine(), kNoticeName, 50);
    engine::Object* panel = engine::MakePanel(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 160},
                                              {"panel", engine::Color::Rgb(36, 40, 52), false});
    engine::MakeText(panel, "Text", text, {0.5f, 0.5f}, {0, 0}, {860, 140}, 52, {1, 0.85f, 0.3f, 1}, true);
    // The old timer must go, or it would take the new notice early. With notices at 0 s and 1.5 s,
    // the first timer would fire at 2.0 s and leave the second only half a second; restarted, it
    // fires at 3.5 s.
    CancelInvoke("HideNotice");
    Invoke("HideNotice", kNoticeSeconds);
}

void AdHandler::HideNotice() {
    if (engine::Object* notice = engine().Find(kNoticeName)) {
        engine().Destroy(notice);
    }
}

bool AdHandler::isRewardAdLoaded() const {
    return rewardAdHandler && rewardAdHandler->isLoaded;
}

void AdHandler::OnAdReward() {
    ShellState::Instance().profile.AddCoins(ShellState::rewardForVideoAd,
                                            {shell::CoinReason::VideoReward, {}, {}});
    ShowNotice("+" + std::to_string(ShellState::rewardForVideoAd));
}

void AdHandler::OnAdFaild() {
    engine::Log::Info("Ad Loading Faild");
}

void AdHandler::OnUpdate() {
    engine::AudioSource* music = music_;
    if (!music) {
        return;
    }
    const bool inMenu = engine().sceneName() == "MenuScene";
    // isplaying marks that the music was started for this stay in the menu, so Play runs once per
    // visit and not once per frame. For the scenes menu, menu, other, other it plays, does
    // nothing, mutes and clears the flag, then just mutes again.
    if (!isplaying) {
        if (inMenu) {
            isplaying = true;
            music->SetMute(false);
            music->Play();
        } else {
            music->SetMute(true);
        }
    } else if (!inMenu) {
        music->SetMute(true);
        isplaying = false;
    }
}

void AdHandler::DumpFields(nlohmann::json& out) const {
    out["isplaying"] = isplaying;
    out["instance"] = Instance == this;
    // The handlers are null on a duplicate, so their fields are left out there.
    if (bannerAdHandler) {
        out["BANNER_AD_ID"] = bannerAdHandler->BANNER_AD_ID;
        out["bannerShown"] = bannerAdHandler->adView && bannerAdHandler->adView->view() != nullptr;
    }
    if (interstitialAdHandler) {
        out["INTERSTITIAL_AD_ID"] = interstitialAdHandler->INTERSTITIAL_AD_ID;
        out["interstitialLoaded"] = interstitialAdHandler->isLoaded;
    }
    if (rewardAdHandler) {
        out["REWARD_AD_ID"] = rewardAdHandler->REWARD_AD_ID;
        out["rewardLoaded"] = rewardAdHandler->isLoaded;
        out["eligibleForReward"] = rewardAdHandler->eligibleForReward;
    }
}
