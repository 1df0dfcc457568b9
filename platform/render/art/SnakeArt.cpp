/*
 * Paints an upright snake onto a canvas 64 pixels wide. A wavy centre line with one radius per
 * point becomes a Tube, whose outline serves for shadow, fill and stroke, and whose Query turns
 * each pixel into body coordinates for shading and markings. Painting runs from back to front:
 * shadow, body, head, then mouth or tongue and the eyes, so the head hides the upper end of the
 * body and its outline. The look comes from a table indexed by variant, which also alters the
 * curve.
 */
#include "platform/render/art/SnakeArt.h"

#include <algorithm>
#include <cmath>

#include "platform/render/art/Tube.h"

namespace render::art {

namespace {

enum class Marking { Bands, Diamonds, Spots, Stripe };

struct SnakeLook {
    uint32_t body, dark, mark;
    Marking marking;
};

// Indexed by the wrapped variant. Raising kSnakeVariants without adding rows would leave black,
// banded snakes, because missing entries are zero-filled.
const SnakeLook kLooks[kSnakeVariants] = {
    {0x51CF66, 0x237A35, 0xFFE066, Marking::Bands},    {0x9775FA, 0x4B2A9E, 0xFFA8D9, Marking::Diamonds},
    {0xFF922B, 0xA34A06, 0x5C2C06, Marking::Stripe},   {0xFA5252, 0x9E1B1B, 0xFFE066, Marking::Bands},
    {0x4DABF7, 0x1559A0, 0x0B2E5C, Marking::Diamonds}, {0x20C997, 0x0B7050, 0x0B4F3A, Marking::Spots},
    {0xFCC419, 0xA36D00, 0x7A3E00, Marking::Diamonds}, {0xF783AC, 0xA61E4D, 0x7048E8, Marking::Bands},
    {0x94D82D, 0x4D7A0E, 0x2B4A06, Marking::Spots},    {0x5C677D, 0x2B3140, 0xFF8A3D, Marking::Bands},
};

constexpr float kPi = static_cast<float>(M_PI);

}  // namespace

Canvas DrawSnake(int length, int variant, bool eating) {
    // The double modulo also wraps negative numbers: -3 becomes 7. The curve below uses the raw
    // variant, so 13 has the colours of 3 but not its extra half wave.
    const SnakeLook& look = kLooks[((variant % kSnakeVariants) + kSnakeVariants) % kSnakeVariants];
    // The minimum height of 40 keeps the tail below the head: tailY is then 37 and span 7.
    const float w = 64, h = static_cast<float>(std::max(length, 40)), cx = w / 2;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const Color body = Hex(look.body), dark = Hex(look.dark), mark = Hex(look.mark),
                edge = Shade(dark, -0.35f);

    // Head near the top (the forked tongue reaches the very top), body winding down to the tail tip.
    const float headY = 30, tailY = h - 3;
    const float span = tailY - headY;
    // About one full wave per 210 pixels, and at least one. A length of 453 gives span 420, two
    // waves, the full amplitude of 14 and 84 segments.
    float waves = std::max(1.0f, std::round(span / 210.0f)) + (variant % 3 == 0 ? 0.5f : 0.0f);
    float phase = (variant % 2 == 0) ? 0.0f : kPi;
    float amplitude = std::min(14.0f, 5 + span * 0.04f);
    std::vector<Vec2> pts;
    std::vector<float> radii;
    const int n = std::max(24, static_cast<int>(span / 5));
    for (int i = 0; i <= n; ++i) {
        float u = static_cast<float>(i) / n;
        // The swing fades in below the head and out at the tail, so both ends stay on the axis.
        float env = std::sin(kPi * std::min(1.0f, u * 1.15f));
        // The envelope reaches zero at u = 1 / 1.15, about 0.87, so the last stretch of tail runs
        // straight.
        float x = cx + amplitude * env * std::sin(phase + 2 * kPi * waves * u);
        pts.push_back({x, headY + span * u});
        // Tapers from 12.5 at the head; the formula ends at 12.5 * 0.14 = 1.75, which the floor
        // lifts to 1.8. Points and radii must be pushed in pairs, as Tube receives them as
        // parallel lists.
        radii.push_back(std::max(1.8f, 12.5f * (1.0f - 0.86f * std::pow(u, 1.3f))));
    }
    Tube tube(pts, radii);
    Shape bodyShape = tube.AsShape();

    const float headLen = 22, headW = eating ? 19.5f : 17.5f;
    Shape head = UniteSmooth(Ellipse(cx, headY - 2, headW * 0.82f, headLen * 0.78f),
                             Ellipse(cx, headY + 6, headW, 14), 8);
    // Body and head cast one joint shadow, so their overlap is not darkened twice.
    c.Shadow(Unite(bodyShape, head), 3, 4, 3, Color{0, 0, 0, 0.3f});

    c.FillShaded(bodyShape, [&](float x, float y, float) {
        TubePoint q = tube.Query(x, y);
        float along = q.along, s = q.across;
        float t = along / std::max(1.0f, tube.Length());
        // Round body lit from the upper left.
        float round = std::sqrt(std::max(0.0f, 1.0f - s * s));
        // With s running from -1 to 1 across the body, the middle gets the pure body colour and
        // the flanks 35% of it. At s = 0.6, round is 0.8 and the share is 0.87.
        Color col = Mix(dark, body, 0.35f + 0.65f * round);
        // Signed distance in pixels to the marking's edge (negative inside), for smooth edges.
        float m = 1e9f;
        float r = q.radius;
        switch (look.marking) {
            case Marking::Bands: {
                // The added 1040 is 40 whole periods, so it keeps the fmod argument positive
                // without shifting the pattern; 1032 and 1034 below do the same for periods of 24
                // and 22. Bands are 9 pixels wide with gaps of 17: pos 4 gives -4, and pos 20
                // gives 6, the distance to the next band.
                float pos = std::fmod(along + 1040, 26.0f);
                m = pos <= 9 ? std::max(-pos, pos - 9) : std::min(pos - 9, 26 - pos);
                break;
            }
            case Marking::Diamonds: {
                float pos = std::fmod(along + 1032, 24.0f);
                float halfLen = 10, halfWide = 0.75f * r;
                // The bracket is -1 at the diamond's centre and 0 on its edge; the factor after it
                // turns that into rough pixels. With r = 12 the centre gives -1 * 9 * 0.7 = -6.3.
                m = (std::fabs(pos - 12) / halfLen + std::fabs(s) * r / halfWide - 1) *
                    std::min(halfLen, halfWide) * 0.7f;
                break;
            }
            case Marking::Spots: {
                float pos = std::fmod(along + 1034, 22.0f) - 11;
                // Successive spots switch sides. Dividing by 1.8 below stretches them lengthwise,
                // and the minimum radius of 1.5 keeps them visible on the thin tail.
                float side = (static_cast<int>((along + 1034) / 22.0f) % 2 == 0) ? -0.42f : 0.42f;
                float sx = (s - side) * r, rad = std::max(1.5f, 0.3f * r);
                m = std::sqrt(pos * pos / 1.8f + sx * sx) - rad;
                break;
            }
            case Marking::Stripe:
                m = (std::fabs(s) - 0.28f) * r;
                break;
        }
        // The edge ramps over one pixel, with half cover at m = 0. The second factor fades
        // markings in over the first 5% of the body, next to the head.
        float cover = std::clamp(0.5f - m, 0.0f, 1.0f) * Smoothstep(0.0f, 0.05f, t);
        col = Mix(col, Mix(mark, dark, 0.25f * (1 - round)), 0.85f * cover);
        // Overlapping scales: rows of small arcs that darken their lower edges.
        float sa = along / 5.0f, sb = s * q.radius / 5.0f + (static_cast<int>(sa) % 2) * 0.5f;
        // Cells are 5 pixels in size and odd rows shift by half a cell: along = 7 gives sa = 1.4,
        // row 1, shifted. Adding fb * fb bends the dark edge into an arc.
        float fa = sa - std::floor(sa), fb = sb - std::floor(sb) - 0.5f;
        float scale = Smoothstep(0.55f, 0.95f, fa + fb * fb);
        col = Shade(col, -0.1f * scale);
        // Gloss along the upper-left flank.
        col = Shade(col, 0.32f * std::exp(-std::pow((s + 0.38f) / 0.2f, 2.0f)));
        return col;
    });
    c.Stroke(bodyShape, 1.8f, edge);

    // Head.
    c.Fill(head, RadialGradient({cx - 5, headY - 8}, 30,
                                {{0, Shade(body, 0.3f)}, {0.6f, body}, {1, Shade(dark, 0.1f)}}));
    c.Stroke(head, 1.8f, edge);
    // Lies 2 pixels below the top of the upper head ellipse, so mouth and tongue, placed relative
    // to it, join the head.
    float tipY = headY - headLen * 0.78f;
    if (eating) {
        // Wide-open mouth seen from above: dark throat, tongue and two fangs.
        Shape mouth = Ellipse(cx, tipY + 9, 11, 9);
        c.Fill(mouth, RadialGradient({cx, tipY + 12}, 12, {{0, Hex(0x5A0A1A)}, {1, Hex(0xC92A4A)}}));
        c.Stroke(mouth, 1.5f, edge);
        c.Fill(Ellipse(cx, tipY + 12, 4.5f, 4), Hex(0xFF8FAB));
        for (float side : {-1.0f, 1.0f}) {
            Shape fang = Polygon({{cx + side * 7.5f, tipY + 3},
                                  {cx + side * 3.5f, tipY + 3.5f},
                                  {cx + side * 5.5f, tipY + 11}});
            c.Fill(Inflate(fang, 0.5f), Color{1, 1, 1, 1});
        }
        for (float side : {-1.0f, 1.0f}) {
            float ex = cx + side * 10.5f, ey = headY + 2;
            c.Fill(Circle(ex, ey, 5.5f), Color{1, 1, 1, 1});
            c.Stroke(Circle(ex, ey, 5.5f), 1.2f, edge);
            c.Fill(Ellipse(ex, ey - 1, 2, 3.8f), Hex(0x1A1423));
        }
    } else {
        // Forked tongue flicking out of the snout.
        Color tongue = Hex(0xE03150);
        c.Fill(Capsule({cx, tipY + 2}, {cx, tipY - 8}, 1.4f), tongue);
        c.Fill(Capsule({cx, tipY - 8}, {cx - 4, tipY - 14}, 1.2f), tongue);
        c.Fill(Capsule({cx, tipY - 8}, {cx + 4, tipY - 14}, 1.2f), tongue);
        for (float side : {-1.0f, 1.0f}) {
            c.Fill(Circle(cx + side * 2.5f, tipY + 4, 1), WithAlpha(edge, 0.8f));
            float ex = cx + side * 8.5f, ey = headY - 5;
            c.Fill(Circle(ex, ey, 5), Color{1, 1, 1, 1});
            c.Stroke(Circle(ex, ey, 5), 1.2f, edge);
            c.Fill(Ellipse(ex + side * 0.5f, ey - 1, 2, 3.4f), Hex(0x1A1423));
            // The highlight is offset to the left in both eyes, not mirrored by side, to agree
            // with the light from the upper left.
            c.Fill(Circle(ex - 1.4f, ey - 2.2f, 1.1f), Color{1, 1, 1, 0.9f});
        }
    }
    return c;
}

}  // namespace render::art
