#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace adnet {

class InterstitialAd;

// Network A's own demonstration screen: loads one interstitial with the configured interstitial placement id
// when it starts, shows it on request and loads another after each close.
class DemoInterstitialScreen : public engine::Component {
public:
    DemoInterstitialScreen();
    ~DemoInterstitialScreen() override;
    void ShowInterstitial();
    bool IsLoaded() const;
    const char* TypeName() const override { return "DemoInterstitialScreen"; }

protected:
    void OnStart() override;

private:
    void Load();
    std::unique_ptr<InterstitialAd> ad_;
};

}  // namespace adnet
