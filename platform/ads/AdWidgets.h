#pragma once

#include <functional>
#include <string>

#include "platform/ads/HouseAdInventory.h"
#include "platform/engine/Math.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

// How the house networks draw their ads: plain UI objects under the network's canvas.
namespace adnet::widgets {

// The whole-screen overlay of an interstitial or video: dimmed backdrop, the ad's picture, headline and body,
// and a "Learn more" button ("Cta") that reports the click.
engine::Object* FullScreenAd(engine::Object* root, const std::string& name, const HouseAd& ad,
                             std::function<void()> onClick);
// A banner strip at the bottom (or top) of the screen; the whole strip is its click target.
engine::Object* BannerStrip(engine::Object* root, const std::string& name, const HouseAd& ad, float height,
                            bool top, std::function<void()> onClick);

}  // namespace adnet::widgets
