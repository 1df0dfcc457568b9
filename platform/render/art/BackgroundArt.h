#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// Portrait 1080x1920 backgrounds: the menu's violet sunburst and the games' calm teal.
Canvas DrawMenuBackground();
Canvas DrawGameBackground();

}  // namespace render::art
