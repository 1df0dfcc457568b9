/*
 * Finds a full-screen ad under the network roots and gives the frame's back press to it. The first
 * successful call in a frame records the engine and frame number, then clicks the ad's close
 * button if that is active. Later calls in that frame answer from the record without searching or
 * clicking again.
 */
#include "platform/ads/AdBackKey.h"

#include <cstdint>
#include <string>

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"

namespace adnet {

namespace {

constexpr const char* kNetworkRoots[] = {"AdNetworkA", "AdNetworkB"};

bool FullScreen(const engine::Object& view) {
    return (view.name() == "AdInterstitial" || view.name() == "AdRewardedVideo") && !view.destroyPending() &&
           view.activeInHierarchy();
}

engine::Object* ShownAd(engine::Engine& e) {
    for (const char* root : kNetworkRoots) {
        engine::Object* r = e.FindPath(root);
        if (!r) {
            continue;
        }
        for (const auto& child : r->children()) {
            if (FullScreen(*child)) {
                return child.get();
            }
        }
    }
    return nullptr;
}

// The frame whose back press went to an ad, so every screen asking in that frame gets the same answer.
int64_t takenFrame = -1;
const engine::Engine* takenBy = nullptr;

}  // namespace

bool FullScreenAdOnScreen(engine::Engine& e) {
    return ShownAd(e) != nullptr;
}

bool BackTakenByAd(engine::Engine& e) {
    // This must precede the search: the click below may already have removed the ad, and a second
    // caller would then act on the same press.
    if (takenBy == &e && takenFrame == e.FrameCount()) {
        return true;
    }
    engine::Object* ad = ShownAd(e);
    if (!ad) {
        return false;
    }
    takenBy = &e;
    takenFrame = e.FrameCount();
    engine::Object* close = ad->Child("Close");
    // A missing or inactive close button leaves the ad up, but the press is still used up.
    if (close && close->activeInHierarchy()) {
        if (auto* button = close->Get<engine::Button>()) {
            button->Click();
        }
    }
    return true;
}

}  // namespace adnet
