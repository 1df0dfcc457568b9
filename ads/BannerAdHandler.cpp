/*
 * Keeps one banner of ad network A. SetAdId has to come first, since LoadBannerAd does nothing
 * without a usable id.
 */
#include "ads/BannerAdHandler.h"

#include "ads/AdIds.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

BannerAdHandler::BannerAdHandler() = default;
// Defined here because the header only forward-declares BannerAd, and unique_ptr needs the
// complete type to delete it.
BannerAdHandler::~BannerAdHandler() = default;

void BannerAdHandler::SetAdId(engine::Object* host, const std::string& id) {
    gameObject = host;
    // UsableAdId rejects the placeholder, so an empty id turns loading off.
    BANNER_AD_ID = id.empty() ? kPlaceholderAdId : id;
}

void BannerAdHandler::LoadBannerAd() {
    if (!UsableAdId(BANNER_AD_ID)) {
        return;
    }
    if (adView) {
        // The old banner goes before the new one has loaded, so for a while none is shown.
        DisposeAd();
    }
    engine::Log::Info(BANNER_AD_ID + " - > " + (gameObject ? gameObject->name() : std::string()));
    adView = std::make_unique<adnet::BannerAd>(BANNER_AD_ID, 50.0f);
    adView->Register(gameObject);
    adView->notices.onLoaded = [this] {
        engine::Log::Info("Banner loaded.");
        if (adView) {
            adView->ShowAtBottom();
        }
    };
    adView->notices.onError = [](const std::string& error) {
        engine::Log::Info("Banner failed to load with error: " + error);
    };
    adView->notices.onImpression = [] { engine::Log::Info("Banner logged impression."); };
    adView->notices.onClick = [] { engine::Log::Info(" Banner clicked."); };
    adView->LoadAd();
}

void BannerAdHandler::DisposeAd() {
    adView.reset();
}
