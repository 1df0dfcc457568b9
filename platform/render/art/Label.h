#pragma once

#include <string>

#include "platform/render/art/Canvas.h"
#include "platform/render/art/Text.h"

namespace render::art {

struct LabelStyle {
    Paint fill = Solid({1, 1, 1, 1});
    float outline = 0;  // pixels of outline around the glyphs (0: none)
    Color outlineColor{0, 0, 0, 0.6f};
    float shadowDy = 0;  // drop shadow offset (0: none)
    float shadowBlur = 2;
    Color shadowColor{0, 0, 0, 0.35f};
};

// Draws text with its ink box centred on (cx, cy); returns false when the font is unavailable.
bool DrawLabel(Canvas& c, const Font& font, const std::string& utf8, float cx, float cy,
               const LabelStyle& style);
// Same for a mask that is already rendered (a glyph): centred by its ink box.
void DrawMaskCentred(Canvas& c, const Mask& mask, float cx, float cy, const LabelStyle& style);

}  // namespace render::art
