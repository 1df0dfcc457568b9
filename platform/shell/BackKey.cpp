/*
 * Combines the frame's back press with the ad's claim, asked only on a press.
 */
#include "platform/shell/BackKey.h"

#include "platform/ads/AdBackKey.h"
#include "platform/engine/Engine.h"

namespace shell {

bool BackPressedForScreen(engine::Engine& e) {
    return e.input().BackPressed() && !adnet::BackTakenByAd(e);
}

}  // namespace shell
