#include "platform/render/art/TokenArt.h"

#include <cmath>

namespace render::art {

void PaintToken(Canvas& c, float cx, float footY, float height, Color body) {
    float s = height / 160.0f;  // designed at 160 px tall
    auto Y = [&](float y) { return footY - (160 - y) * s; };
    Shape base =
        Unite(Ellipse(cx, Y(138), 46 * s, 14 * s), RoundRect(cx - 46 * s, Y(124), 92 * s, 14 * s, 4 * s));
    Shape cone = TaperedCapsule({cx, Y(66)}, {cx, Y(120)}, 16 * s, 36 * s);
    Shape collar = Ellipse(cx, Y(68), 27 * s, 8 * s);
    Shape head = Circle(cx, Y(38), 29 * s);
    Shape pawn = UniteSmooth(UniteSmooth(base, cone, 10 * s), Unite(collar, head), 6 * s);

    Color dark = Shade(body, -0.45f), light = Shade(body, 0.45f);
    c.Shadow(Ellipse(cx, Y(146), 50 * s, 12 * s), 0, 0, 6 * s, Color{0, 0, 0, 0.35f});
    c.FillShaded(pawn, [&](float x, float y, float d) {
        // Lit from the upper left: bright band left of centre, darker towards the right edge.
        float across = (x - (cx - 12 * s)) / (46 * s);
        Color col = across < 0 ? Mix(light, body, std::min(1.0f, -across * 1.6f))
                               : Mix(light, dark, std::min(1.0f, across));
        col = Mix(col, body, 0.35f);
        float low = Smoothstep(Y(110), Y(150), y);
        col = Shade(col, -0.18f * low);
        // Thin rim light just inside the edge.
        return Shade(col, 0.2f * Smoothstep(-3.5f * s, -1.0f * s, d) * (y < Y(100) ? 1.0f : 0.4f));
    });
    c.Stroke(pawn, 2.5f * s, Shade(body, -0.6f));
    // Separation lines that make the collar and the base read as parts.
    c.Stroke(Intersect(Ellipse(cx, Y(71), 24 * s, 7 * s), HalfPlaneY(Y(71), true, pawn.bounds)), 1.5f * s,
             WithAlpha(Shade(body, -0.5f), 0.6f));
    c.Stroke(Intersect(Ellipse(cx, Y(127), 44 * s, 11 * s), HalfPlaneY(Y(127), true, pawn.bounds)), 1.5f * s,
             WithAlpha(Shade(body, -0.5f), 0.5f));
    // Specular spots.
    c.Fill(Ellipse(cx - 10 * s, Y(30), 9 * s, 7 * s), Color{1, 1, 1, 0.75f});
    c.Fill(Ellipse(cx - 22 * s, Y(104), 4 * s, 13 * s), Color{1, 1, 1, 0.3f});
}

Canvas DrawToken(Color body) {
    Canvas c(128, 160);
    PaintToken(c, 64, 158, 160, body);
    return c;
}

}  // namespace render::art
