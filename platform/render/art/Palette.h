#pragma once

#include "platform/render/art/Canvas.h"

namespace render::art {

// Shared looks, so that gold, shadows and outlines match from one sprite to the next.
namespace palette {
inline const Color kShadow{0.05f, 0.03f, 0.12f, 0.35f};
inline const Color kGoldLight = Hex(0xFFF3B0);
inline const Color kGold = Hex(0xFFC933);
inline const Color kGoldDeep = Hex(0xE89A0C);
inline const Color kGoldEdge = Hex(0x9A5B06);
}  // namespace palette

// Metal-like gold across a vertical cylinder spanning x0..x1 (bright band left of centre).
inline Paint GoldAcross(float x0, float x1) {
    using namespace palette;
    return [=](float x, float) {
        float t = (x - x0) / (x1 - x0);
        return Gradient(
            {{0.0f, kGoldDeep}, {0.3f, kGold}, {0.42f, kGoldLight}, {0.6f, kGold}, {1.0f, kGoldDeep}}, t);
    };
}

// Gold lit from the top, for flat faces.
inline Paint GoldDown(float y0, float y1) {
    using namespace palette;
    return LinearGradient({0, y0}, {0, y1}, {{0.0f, kGoldLight}, {0.45f, kGold}, {1.0f, kGoldDeep}});
}

}  // namespace render::art
