#pragma once

#include "platform/engine/Component.h"

// A button component that asks ad network A's own demonstration screen to show its interstitial (loaded with
// the app's interstitial placement id). Bind its ShowInterstitial to a Button.
namespace adnet {
class DemoInterstitialScreen;
}

class InterstitialButton : public engine::Component {
public:
    InterstitialButton();
    void ShowInterstitial();
    const char* TypeName() const override { return "InterstitialButton"; }

protected:
    void OnCreate() override;

private:
    adnet::DemoInterstitialScreen* screen_ = nullptr;  // the scene's demonstration screen
};
