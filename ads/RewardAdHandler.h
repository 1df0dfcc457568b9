#pragma once

#include <memory>
#include <string>

#include "ads/AdCallbacks.h"

namespace engine {
class Object;
}
namespace adnet {
class RewardedVideoAd;
}

// The rewarded video of the app-wide ad manager. Success runs only when the video logged its impression
// before it closed; otherwise the failure callback runs.
class RewardAdHandler {
public:
    RewardAdHandler();
    ~RewardAdHandler();

    std::string REWARD_AD_ID;
    std::unique_ptr<adnet::RewardedVideoAd> rewardedVideoAd;
    bool isLoaded = false;
    bool eligibleForReward = false;
    engine::Object* gameObject = nullptr;
    RewardAdSuccessCallBack rewardAdSuccessCallBack;
    RewardAdFailedCallBack rewardAdFailedCallBack;

    void SetAdId(engine::Object* host, const std::string& id);
    void LoadRewardAd();
    void ShowRewardAd(RewardAdSuccessCallBack success, RewardAdFailedCallBack failed);

private:
    void OnClosed();
};
