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

engine::Object* Panel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                      engine::Vec2 offset, engine::Vec2 size, const std::string& sprite, engine::Color color,
                      bool raycastTarget = true);
engine::Text* Label(engine::Object* parent, const std::string& name, const std::string& text,
                    engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, float fontSize,
                    engine::Color color, bool bold = false);
engine::Object* Button(engine::Object* parent, const std::string& name, const std::string& label,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, const std::string& sprite,
                       std::function<void()> onClick, const std::string& handlerName);

// The whole-screen overlay of an interstitial or video: dimmed backdrop, the ad's picture, headline and body,
// and a "Learn more" button ("Cta") that reports the click.
engine::Object* FullScreenAd(engine::Object* root, const std::string& name, const HouseAd& ad,
                             std::function<void()> onClick);
// A banner strip at the bottom (or top) of the screen; the whole strip is its click target.
engine::Object* BannerStrip(engine::Object* root, const std::string& name, const HouseAd& ad, float height,
                            bool top, std::function<void()> onClick);

}  // namespace adnet::widgets
