#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

constexpr int kBoardThemes = 4;

// The 10x10 Snakes and Ladders board in one of the colour themes (0..3), with or without the blocks' numbers.
Canvas DrawBoard(int theme, bool numbers = true);
// The blocks' numbers alone, on a transparent picture of the board's size: drawn over the snakes and ladders
// so that none hides a number.
Canvas DrawBoardNumbers(int theme);

}  // namespace render::art
