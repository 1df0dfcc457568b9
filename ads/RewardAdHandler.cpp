/*
 * Loads a rewarded video ahead of time, shows it on request and reports the outcome through one of
 * two callbacks. The notices drive the state: loaded sets isLoaded, the impression sets
 * eligibleForReward, and the close settles both and loads the next video. After a failed load
 * nothing here tries again until LoadRewardAd is called.
 */
#include "ads/RewardAdHandler.h"

#include "ads/AdIds.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Log.h"

RewardAdHandler::RewardAdHandler() = default;
// Defined here, where RewardedVideoAd is a complete type that unique_ptr can delete.
RewardAdHandler::~RewardAdHandler() = default;

void RewardAdHandler::SetAdId(engine::Object* host, const std::string& id) {
    gameObject = host;
    REWARD_AD_ID = id.empty() ? kPlaceholderAdId : id;
}

void RewardAdHandler::LoadRewardAd() {
    if (!UsableAdId(REWARD_AD_ID)) {
        return;
    }
    engine::Log::Info("Loading Reward ADDDDDDDDDDD");
    if (isLoaded) {
        return;
    }
    if (rewardedVideoAd && rewardedVideoAd->view()) {
        return;  // on screen: its close still has to settle the reward
    }
    rewardedVideoAd = std::make_unique<adnet::RewardedVideoAd>(REWARD_AD_ID);
    rewardedVideoAd->Register(gameObject);
    rewardedVideoAd->notices.onLoaded = [this] {
        engine::Log::Info("RewardedVideo ad loaded.");
        isLoaded = true;
    };
    rewardedVideoAd->notices.onError = [](const std::string& error) {
        engine::Log::Info("RewardedVideo ad failed to load with error: " + error);
    };
    rewardedVideoAd->notices.onImpression = [this] {
        engine::Log::Info("RewardedVideo ad logged impression.");
        eligibleForReward = true;
    };
    rewardedVideoAd->notices.onClick = [] { engine::Log::Info("RewardedVideo ad clicked."); };
    rewardedVideoAd->notices.onClosed = [this] { OnClosed(); };
    rewardedVideoAd->LoadAd();
}

void RewardAdHandler::OnClosed() {
    engine::Log::Info("Rewarded video ad did close.");
    // Must come before the reload at the end, which returns early while a video with a view
    // exists.
    rewardedVideoAd.reset();
    // Settle this video before running the caller's code, which may ask for the next one.
    const bool rewarded = eligibleForReward;
    RewardAdSuccessCallBack success = std::move(rewardAdSuccessCallBack);
    RewardAdFailedCallBack failed = std::move(rewardAdFailedCallBack);
    rewardAdSuccessCallBack = nullptr;
    rewardAdFailedCallBack = nullptr;
    // The flags are cleared before the callbacks run, so an impression from this video cannot earn
    // a reward for the next one.
    isLoaded = false;
    eligibleForReward = false;
    // At most one callback runs; a rewarded close without a success callback does not fall through
    // to the failure one.
    if (rewarded && success) {
        success();
    } else if (!rewarded && failed) {
        failed();
    }
    LoadRewardAd();
}

void RewardAdHandler::ShowRewardAd(RewardAdSuccessCallBack success, RewardAdFailedCallBack failed) {
    engine::Log::Info(std::string("Reward Ad Loadedddd = ") + (isLoaded ? "True" : "False"));
    // Stored before Show, so they are in place whenever the close arrives.
    rewardAdSuccessCallBack = std::move(success);
    rewardAdFailedCallBack = std::move(failed);
    if (isLoaded && rewardedVideoAd && rewardedVideoAd->Show()) {
        isLoaded = false;
        return;
    }
    if (rewardAdFailedCallBack) {
        // Runs a copy, because the callback may call ShowRewardAd again, and that assigns the
        // member while its function would still be running.
        RewardAdFailedCallBack f = rewardAdFailedCallBack;
        f();
    }
    engine::Log::Info("Reward Ad not loaded!");
}
