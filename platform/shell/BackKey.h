#pragma once

namespace engine {
class Engine;
}  // namespace engine

namespace shell {

// Whether the back key went down this frame for the screen itself: a press made while a full-screen ad is
// on screen belongs to the ad (it closes the ad, or does nothing), never to the screen behind it.
bool BackPressedForScreen(engine::Engine& e);

}  // namespace shell
