#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

constexpr int kBoardThemes = 4;

// The 10x10 Snakes and Ladders board in one of the colour themes (0..3).
Canvas DrawBoard(int theme);

}  // namespace render::art
