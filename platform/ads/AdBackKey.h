#pragma once

namespace engine {
class Engine;
}  // namespace engine

namespace adnet {

// While a full-screen ad is on screen the back key belongs to it: back closes the ad once its close button is
// offered and does nothing before that. A screen that answers back itself asks BackTakenByAd() first.

// Whether an interstitial or a rewarded video of either network is on screen.
bool FullScreenAdOnScreen(engine::Engine& e);

// To be called when the back key went down this frame. True when the press belongs to an ad (one was on
// screen when the first caller of this frame asked); the ad has then been closed if it could be.
bool BackTakenByAd(engine::Engine& e);

}  // namespace adnet
