/*
 * Builds the ladder from capsules, casts one shadow for their union, then paints rungs, rails and
 * pegs in that order so that each covers the joints of the one before. The width is fixed at 60
 * pixels. The length sets the height, which is at least 24, and the number of rungs.
 */
#include "platform/render/art/LadderArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/art/Noise.h"

namespace render::art {

Canvas DrawLadder(int length) {
    const float w = 60, h = static_cast<float>(std::max(length, 24));
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const float railR = 5.5f, left = 13, right = w - 13, y0 = 6, y1 = h - 6;
    const Color wood = Hex(0xD08C45), woodLight = Hex(0xF2C27E), woodDark = Hex(0x8A5226),
                edge = Hex(0x5C3310);

    Shape leftRail = Capsule({left, y0}, {left, y1}, railR);
    Shape rightRail = Capsule({right, y0}, {right, y1}, railR);
    // Starting value for the union: a distance of 1e9 is far from everything, so it adds no area.
    Shape rungs{{0, 0, 0, 0}, [](float, float) { return 1e9f; }};
    // Rungs about a third of a block apart, evenly spread between the ends.
    int count = std::max(2, static_cast<int>(std::lround((y1 - y0 - 24) / 30.0f)) + 1);
    // For length 300 the span is 288 - 24 = 264, which rounds to 9 gaps, so 10 rungs stand 29.3
    // pixels apart from y = 18 to 282.
    std::vector<float> rungY;
    for (int i = 0; i < count; ++i) {
        float y = y0 + 12 + (y1 - y0 - 24) * i / std::max(1, count - 1);
        rungY.push_back(y);
        rungs = Unite(rungs, Capsule({left, y}, {right, y}, 4));
    }
    Shape all = Unite(Unite(leftRail, rightRail), rungs);
    c.Shadow(all, 3, 4, 3, Color{0, 0, 0, 0.35f});

    c.Fill(rungs, [&](float x, float y) {
        float grain = ValueNoise(x / 9, y / 2, 11) - 0.5f;
        // Round rungs: lit on top, shaded below.
        float nearest = rungY.front();
        // The united shape doesn't tell which rung a pixel belongs to, so the closest centre line
        // is searched; its offset divided by the radius 4 gives -1 at the top and 1 at the bottom.
        for (float ry : rungY)
            if (std::fabs(ry - y) < std::fabs(nearest - y))
                nearest = ry;
        float v = std::clamp((y - nearest) / 4.0f, -1.0f, 1.0f);
        Color col = Gradient({{-1, woodLight}, {0, wood}, {1, woodDark}}, v);
        return Shade(col, grain * 0.12f);
    });
    c.Stroke(rungs, 1.5f, edge);
    for (float rx : {left, right}) {
        Shape rail = Capsule({rx, y0}, {rx, y1}, railR);
        c.Fill(rail, [&, rx](float x, float y) {
            // t crosses the rail from left to right, so the highlight at 0.3 lies 3.3 pixels into
            // its 11-pixel width.
            float t = (x - (rx - railR)) / (2 * railR);
            Color col = Gradient({{0, wood}, {0.3f, woodLight}, {0.7f, wood}, {1, woodDark}}, t);
            return Shade(col, (ValueNoise(x / 3, y / 25, 13) - 0.5f) * 0.15f);
        });
        c.Stroke(rail, 1.5f, edge);
    }
    // Pegs where the rungs meet the rails.
    for (float y : rungY)
        for (float rx : {left, right})
            c.Fill(Circle(rx, y, 2.2f), Shade(woodDark, -0.2f));
    return c;
}

}  // namespace render::art
