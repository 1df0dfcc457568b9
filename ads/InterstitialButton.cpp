#include "ads/InterstitialButton.h"

#include "platform/ads/DemoInterstitialScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

InterstitialButton::InterstitialButton() {
    RegisterMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

void InterstitialButton::ShowInterstitial() {
    if (auto* screen = engine().FindFirst<adnet::DemoInterstitialScreen>()) {
        screen->ShowInterstitial();
    } else {
        engine::Log::Warning("InterstitialButton: no demonstration screen in this scene");
    }
}
