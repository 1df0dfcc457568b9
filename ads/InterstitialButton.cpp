/*
 * Looks up the demonstration screen once at creation and passes requests on to it; when the scene
 * has none, a press does nothing.
 */
#include "ads/InterstitialButton.h"

#include "platform/ads/DemoInterstitialScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Wiring.h"

InterstitialButton::InterstitialButton() {
    RegisterMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

void InterstitialButton::OnCreate() {
    screen_ = engine::Wiring::FindFirst<adnet::DemoInterstitialScreen>(*this);
}

void InterstitialButton::ShowInterstitial() {
    if (screen_) {
        screen_->ShowInterstitial();
    }
}
