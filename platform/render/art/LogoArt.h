#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// 512x512 menu button art for the two games.
Canvas DrawSnakesAndLaddersLogo();
Canvas DrawChessLogo();

}  // namespace render::art
