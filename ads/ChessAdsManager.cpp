/*
 * Shows the banner, interstitial and rewarded video of ad network B from one surviving component.
 * OnCreate fills in missing ids from the settings, and OnStart initialises the network before
 * starting the routine that waits for the banner. Rewarded videos are driven by notices:
 * ShowRewardAd registers the listener, OnReady shows a video that becomes ready later, and
 * OnFinished unregisters it again.
 */
#include "ads/ChessAdsManager.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

ChessAdsManager* ChessAdsManager::Instance = nullptr;

namespace {

// Hands the ad service's notices to the manager.
class Forwarder : public adnet::NetworkBListener {
public:
    // The manager owns this object through listener_, so the raw pointer back to it does not
    // outlive its target.
    explicit Forwarder(ChessAdsManager* m) : m_(m) {}
    void OnReady(const std::string& placement) override { m_->OnReady(placement); }
    void OnStarted(const std::string& placement) override { m_->OnStarted(placement); }
    void OnFinished(const std::string& placement, adnet::ShowResult result) override {
        m_->OnFinished(placement, result);
    }
    void OnError(const std::string& message) override { m_->OnError(message); }

private:
    ChessAdsManager* m_;
};

}  // namespace

ChessAdsManager::ChessAdsManager() : listener_(std::make_unique<Forwarder>(this)) {
    RegisterMethod("ShowBannerAd", [this] { ShowBannerAd(); });
    RegisterMethod("ShowInter", [this] { ShowInter(); });
    RegisterMethod("ShowRewardAd", [this] { ShowRewardAd(); });
}

ChessAdsManager::~ChessAdsManager() {
    // The network must let go of the listener before listener_ frees it, or it would be left with
    // a dangling pointer.
    adnet::NetworkB::Get().RemoveListener(listener_.get());
    if (Instance == this) {
        Instance = nullptr;
    }
}

void ChessAdsManager::OnCreate() {
    if (Instance && Instance != this) {
        // OnStart tests this flag, so a duplicate neither initialises the network again nor starts
        // a banner routine.
        duplicate_ = true;
        engine().Destroy(&object());
        return;
    }
    Instance = this;
    engine().KeepAcrossLoads(&object());
    const adnet::NetworkBSettings& s = adnet::NetworkB::Get().settings();
    // Values already set on the component win; the settings fill only the empty ones.
    if (gameId.empty()) {
        gameId = s.gameId;
    }
    if (placementId.empty()) {
        placementId = s.bannerPlacement;
    }
    if (myPlacementId.empty()) {
        myPlacementId = s.rewardPlacement;
    }
    if (testModeFromSettings) {
        testMode = s.testMode;
    }
}

void ChessAdsManager::OnStart() {
    if (duplicate_) {
        return;
    }
    adnet::NetworkB::Get().Initialize(gameId, testMode);
    StartRoutine(ShowBannerWhenReady());
}

void ChessAdsManager::OnDestroy() {
    adnet::NetworkB::Get().RemoveListener(listener_.get());
    // Only the surviving instance clears the pointer; a duplicate being destroyed leaves it alone.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void ChessAdsManager::ShowBannerAd() {
    StartRoutine(ShowBannerWhenReady());
}

engine::Routine ChessAdsManager::ShowBannerWhenReady() {
    i = engine::Preferences::GetInt("NoAd", 0);
    if (i != 0) {
        co_return;
    }
    adnet::NetworkB& network = adnet::NetworkB::Get();
    for (;;) {
        ++bannerChecks;
        if (network.IsReady(placementId)) {
            network.SetBannerPosition(adnet::BannerPosition::BottomCenter);
            network.ShowBanner(placementId);
            co_return;
        }
        co_await engine::WaitForSeconds(0.5);
    }
}

void ChessAdsManager::ShowInter() {
    i = engine::Preferences::GetInt("NoAd", 0);
    if (i == 0) {
        adnet::NetworkB::Get().Show();
    }
}

void ChessAdsManager::ShowRewardAd() {
    adnet::NetworkB& network = adnet::NetworkB::Get();
    // Registered before Show, so that if the video is not ready yet, the later notice reaches
    // OnReady.
    network.AddListener(listener_.get());
    network.Show(myPlacementId);
}

bool ChessAdsManager::isRewardLoaded() const {
    return adnet::NetworkB::Get().IsReady(myPlacementId);
}

void ChessAdsManager::OnReady(const std::string& placement) {
    // A video that was not ready when asked for is shown the moment it is.
    if (placement == myPlacementId) {
        adnet::NetworkB::Get().Show(myPlacementId);
    }
}

void ChessAdsManager::OnStarted(const std::string&) {}

// Each result ends the listening. Otherwise the next ready notice for the reward placement would
// open a video nobody asked for.
void ChessAdsManager::OnFinished(const std::string&, adnet::ShowResult result) {
    switch (result) {
        case adnet::ShowResult::Failed:
            engine::Log::Warning("The ad did not finish due to an error.");
            adnet::NetworkB::Get().RemoveListener(listener_.get());
            break;
        case adnet::ShowResult::Skipped:
        case adnet::ShowResult::Finished:
            // What a watched video grants here is not decided; nothing is paid.
            adnet::NetworkB::Get().RemoveListener(listener_.get());
            break;
    }
}

void ChessAdsManager::OnError(const std::string&) {}

void ChessAdsManager::DumpFields(nlohmann::json& out) const {
    out["gameId"] = gameId;
    out["placementId"] = placementId;
    out["myPlacementId"] = myPlacementId;
    out["testMode"] = testMode;
    out["i"] = i;
    out["bannerChecks"] = bannerChecks;
    out["instance"] = Instance == this;
}
