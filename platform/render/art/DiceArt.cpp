/*
 * Paints a die back to front: shadow, side band, face, outline and then the pips, with measures
 * taken from the size so that it scales. DrawDice places one on a 128-pixel canvas, while
 * PaintDice adds one to a canvas that already has content. The body is painted before the value is
 * checked, so a value outside 1..6 leaves a blank die.
 */
#include "platform/render/art/DiceArt.h"

#include <vector>

namespace render::art {

void PaintDice(Canvas& c, float x, float y, float size, int value) {
    float r = size * 0.22f;
    Shape body = RoundRect(x, y, size, size, r);
    c.Shadow(body, 0, size * 0.05f, size * 0.05f, Color{0, 0, 0, 0.4f});
    // The side band under the face gives the die some depth.
    c.Fill(body, LinearGradient({0, y}, {0, y + size}, {{0, Hex(0xD8DCE6)}, {1, Hex(0xA9B0C2)}}));
    // Insets of 2% above and 8% below leave the band showing mostly at the bottom.
    Shape face = RoundRect(x + size * 0.03f, y + size * 0.02f, size * 0.94f, size * 0.9f, r * 0.9f);
    c.Fill(face, LinearGradient({x, y}, {x + size, y + size}, {{0, Hex(0xFFFFFF)}, {1, Hex(0xEAEDF4)}}));
    c.InnerGlow(face, size * 0.06f, Color{1, 1, 1, 0.9f}, size * 0.02f, size * 0.02f);
    c.Stroke(body, std::max(1.0f, size * 0.015f), Hex(0x8A93A8, 0.8f));

    static const std::vector<std::vector<std::pair<int, int>>> kPips = {
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    if (value < 1 || value > 6)
        return;
    float fx = x + size * 0.03f, fy = y + size * 0.02f, fw = size * 0.94f, fh = size * 0.9f;
    float pr = size * (value == 1 ? 0.11f : 0.085f);
    Color pip = value == 1 ? Hex(0xE03131) : Hex(0x2B2F42);
    for (auto [col, row] : kPips[value - 1]) {
        // Columns 0, 1 and 2 land at 0.24, 0.50 and 0.76 of the face: at size 100 that is 25.6, 50
        // and 74.4 from x.
        float px = fx + fw * (0.24f + 0.26f * col), py = fy + fh * (0.24f + 0.26f * row);
        Shape hole = Circle(px, py, pr);
        // Recessed pip: dark at the top where the rim shades it, lighter at the bottom.
        c.Fill(Circle(px, py + pr * 0.12f, pr * 1.06f), Color{1, 1, 1, 0.9f});
        // Covers the white disc except for a crescent about 0.18 pr high below, which reads as the
        // lit lower lip.
        c.Fill(hole,
               LinearGradient({0, py - pr}, {0, py + pr}, {{0, Shade(pip, -0.45f)}, {1, Shade(pip, 0.25f)}}));
    }
}

Canvas DrawDice(int value) {
    Canvas c(128, 128);
    PaintDice(c, 8, 6, 112, value);
    return c;
}

}  // namespace render::art
