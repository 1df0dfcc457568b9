#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

Canvas DrawCoin();
Canvas DrawCoinsStack();
Canvas DrawStar();
Canvas DrawTrophy();
Canvas DrawCrown();

// Pieces that other pictures reuse (board finish block, logos).
void PaintCoin(Canvas& c, float cx, float cy, float r);
void PaintStar(Canvas& c, float cx, float cy, float r);
void PaintCrown(Canvas& c, float cx, float cy, float width);

}  // namespace render::art
