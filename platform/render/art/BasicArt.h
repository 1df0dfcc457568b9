#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// White shapes meant to be tinted by the renderer.
Canvas DrawWhite();
Canvas DrawCircle();
Canvas DrawHighlight();
Canvas DrawRing();
Canvas DrawRingBackground();
Canvas DrawBusy();

}  // namespace render::art
