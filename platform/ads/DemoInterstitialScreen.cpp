/*
 * Keeps one interstitial ready: it is loaded on start, shown through the registered
 * "ShowInterstitial" method and replaced by a newly loaded one after it closes. A failed load is
 * only logged and starts no new attempt here.
 */
#include "platform/ads/DemoInterstitialScreen.h"

#include "platform/ads/NetworkA.h"
#include "platform/engine/Log.h"

namespace adnet {

DemoInterstitialScreen::DemoInterstitialScreen() {
    RegisterMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

// Defined here because unique_ptr needs the full InterstitialAd type to delete it, and the header
// only declares that class.
DemoInterstitialScreen::~DemoInterstitialScreen() = default;

void DemoInterstitialScreen::OnStart() {
    Load();
}

void DemoInterstitialScreen::Load() {
    ad_ = std::make_unique<InterstitialAd>(NetworkA::Get().settings().interstitialId);
    ad_->Register(&object());
    // Callbacks are set before LoadAd() so that no result can arrive without a listener.
    ad_->notices.onError = [](const std::string& error) {
        engine::Log::Warning("Demo interstitial failed to load: " + error);
    };
    ad_->notices.onClosed = [this] { Load(); };
    ad_->LoadAd();
}

bool DemoInterstitialScreen::IsLoaded() const {
    return ad_ && ad_->IsLoaded();
}

void DemoInterstitialScreen::ShowInterstitial() {
    if (!ad_ || !ad_->Show()) {
        engine::Log::Info("Demo interstitial is not loaded yet");
    }
}

}  // namespace adnet
