#pragma once

#include <memory>
#include <string>

#include "platform/ads/NetworkB.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

// The ads of the offline chess screens, on ad network B: a bottom-centre banner once its placement is ready,
// an interstitial on request, and a rewarded video shown as soon as it is ready. Banner and interstitial stay
// off while the stored setting "NoAd" is not 0. A chess scene carries it; the first one survives scene loads,
// later ones destroy their own object.
//     if (ChessAdsManager::Instance) ChessAdsManager::Instance->ShowInter();
class ChessAdsManager : public engine::Component {
public:
    static ChessAdsManager* Instance;

    ChessAdsManager();
    ~ChessAdsManager() override;

    // Left empty, these come from the ad settings at creation.
    std::string gameId;
    std::string placementId;    // banner placement
    std::string myPlacementId;  // rewarded-video placement
    bool testMode = true;
    bool testModeFromSettings = true;  // take testMode from the ad settings at creation
    int i = 0;                         // last value read from "NoAd"
    int bannerChecks = 0;              // how often the banner routine asked whether its placement is ready

    void ShowBannerAd();
    void ShowInter();
    void ShowRewardAd();
    bool isRewardLoaded() const;

    // Notices of the ad service while registered.
    void OnReady(const std::string& placement);
    void OnStarted(const std::string& placement);
    void OnFinished(const std::string& placement, adnet::ShowResult result);
    void OnError(const std::string& message);

    const char* TypeName() const override { return "ChessAdsManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine ShowBannerWhenReady();
    std::unique_ptr<adnet::NetworkBListener> listener_;
    bool duplicate_ = false;
};
