/*
 * Loads an interstitial ahead of time, shows it on request and loads the next one after it closes.
 * isLoaded is set by the loaded notice and cleared when the ad is shown, while the caller's
 * callback waits in a member until OnClosed runs it.
 */
#include "ads/InterstitialAdHandler.h"

#include "ads/AdIds.h"
#include "ads/DelayHandler.h"
#include "platform/ads/NetworkA.h"
#include "platform/engine/Log.h"

InterstitialAdHandler::InterstitialAdHandler() = default;
// Defined here, where InterstitialAd is a complete type that unique_ptr can delete.
InterstitialAdHandler::~InterstitialAdHandler() = default;

void InterstitialAdHandler::SetAdId(engine::Object* host, const std::string& id) {
    gameObject = host;
    INTERSTITIAL_AD_ID = id.empty() ? kPlaceholderAdId : id;
}

void InterstitialAdHandler::LoadInterstitialAd() {
    // An ad that is loaded but not yet shown is kept.
    if (!UsableAdId(INTERSTITIAL_AD_ID) || isLoaded) {
        return;
    }
    if (interstitialAd && interstitialAd->view()) {
        return;  // on screen: replacing it would lose its close, and with it the caller's callback
    }
    interstitialAd = std::make_unique<adnet::InterstitialAd>(INTERSTITIAL_AD_ID);
    interstitialAd->Register(gameObject);
    interstitialAd->notices.onLoaded = [this] {
        engine::Log::Info("Interstitial ad loaded.");
        isLoaded = true;
    };
    interstitialAd->notices.onError = [](const std::string& error) {
        engine::Log::Info("Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->notices.onImpression = [] { engine::Log::Info("Interstitial ad logged impression."); };
    interstitialAd->notices.onClick = [] { engine::Log::Info("Interstitial ad clicked."); };
    interstitialAd->notices.onClosed = [this] { OnClosed(); };
    interstitialAd->LoadAd();
}

void InterstitialAdHandler::OnClosed() {
    engine::Log::Info("Interstitial ad did close.");
    // Dropped before the reload below, which returns early while the ad still has a view.
    interstitialAd.reset();
    InterstitialAdClosedCallBack callback = std::move(interstitialAdClosedCallBack);
    // A moved-from std::function holds an unspecified value, so the member is emptied explicitly.
    interstitialAdClosedCallBack = nullptr;
    if (callback) {
        callback();
    }
    isLoaded = false;
    LoadInterstitialAd();
}

void InterstitialAdHandler::ShowInterstitialAd(InterstitialAdClosedCallBack callback) {
    if (!DelayHandler::CanShowAd()) {
        if (callback) {
            callback();
        }
        engine::Log::Info("Interstitial Ad not shown becuase of low frequency!");
        return;
    }
    // Show may refuse, so only a true result stores the callback and starts the 30-second wait. A
    // failed attempt runs the callback below and leaves the gate as it was.
    if (isLoaded && interstitialAd && interstitialAd->Show()) {
        interstitialAdClosedCallBack = std::move(callback);
        isLoaded = false;
        DelayHandler::SaveAdShownTimeStamp();
        return;
    }
    if (callback) {
        callback();
    }
    engine::Log::Info("Interstitial Ad not loaded!");
}
