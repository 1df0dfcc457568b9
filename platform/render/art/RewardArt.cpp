/*
 * Paints the reward sprites in layers: shadow, fills, edge lines, then details and highlights. The
 * Paint functions take a centre and a size and scale their measures with it, so they can be reused
 * inside other sprites: the coin stack ends with an upright coin and the trophy carries a star.
 * The Draw functions choose the canvas and the placement on it.
 */
#include "platform/render/art/RewardArt.h"

#include <cmath>

#include "platform/render/art/Palette.h"

namespace render::art {

using namespace palette;

void PaintCoin(Canvas& c, float cx, float cy, float r) {
    Shape rim = Circle(cx, cy, r);
    c.Shadow(rim, 0, r * 0.08f, r * 0.08f, kShadow);
    c.Fill(rim, GoldDown(cy - r, cy + r));
    c.InnerStroke(rim, std::max(1.5f, r * 0.05f), kGoldEdge);
    // The face sits a step lower than the rim: light from below, dark on top.
    Shape face = Circle(cx, cy, r * 0.76f);
    // The gradient spans the whole coin, not the face: the face covers only 0.12 to 0.88 of it and
    // so doesn't reach the end colours.
    c.Fill(face, LinearGradient({0, cy - r}, {0, cy + r}, {{0, kGoldDeep}, {0.55f, kGold}, {1, kGoldLight}}));
    c.Stroke(face, std::max(1.0f, r * 0.03f), WithAlpha(kGoldEdge, 0.6f));
    Shape star = Star(cx, cy + r * 0.02f, r * 0.48f, r * 0.21f, 5, r * 0.04f);
    c.Fill(Translate(star, 0, r * 0.05f), WithAlpha(kGoldEdge, 0.55f));
    c.Fill(star, GoldDown(cy - r * 0.5f, cy + r * 0.5f));
    // A diagonal glint across the coin.
    Shape glint = Intersect(
        Rotate(RoundRect(cx - r * 0.6f, cy - r * 1.2f, r * 0.28f, r * 2.4f, r * 0.1f), 0.6f, {cx, cy}),
        Inflate(rim, -1));
    // The bar is longer than the coin's diameter and is cut to the coin less one pixel, so it
    // crosses the coin without spilling over the edge.
    c.Fill(glint, Color{1, 1, 1, 0.35f});
}

void PaintStar(Canvas& c, float cx, float cy, float r) {
    Shape star = Star(cx, cy + r * 0.06f, r, r * 0.5f, 5, r * 0.1f);
    c.Shadow(star, 0, r * 0.07f, r * 0.07f, kShadow);
    c.Fill(star, LinearGradient({0, cy - r}, {0, cy + r},
                                {{0, Hex(0xFFE566)}, {0.6f, Hex(0xFFB703)}, {1, Hex(0xF48C06)}}));
    c.InnerStroke(star, std::max(1.5f, r * 0.05f), Hex(0xC46A00));
    Shape inner = Star(cx, cy + r * 0.02f, r * 0.62f, r * 0.31f, 5, r * 0.08f);
    // Both stops are white and only alpha falls, so the sheen fades out without turning grey.
    c.Fill(inner, LinearGradient({0, cy - r * 0.6f}, {0, cy + r * 0.5f},
                                 {{0, Color{1, 1, 1, 0.55f}}, {1, Color{1, 1, 1, 0.0f}}}));
    c.Fill(Ellipse(cx - r * 0.18f, cy - r * 0.28f, r * 0.09f, r * 0.14f), Color{1, 1, 1, 0.8f});
}

void PaintCrown(Canvas& c, float cx, float cy, float w) {
    float h = w * 0.72f, x0 = cx - w / 2, x1 = cx + w / 2, top = cy - h / 2, bottom = cy + h / 2;
    float bandTop = bottom - h * 0.26f;
    // Runs from the lower left over three peaks to the lower right; y grows downwards, so the
    // middle peak at 0.08 h stands above the side ones at 0.22 h.
    std::vector<Vec2> pts = {{x0 + w * 0.04f, bandTop},         {x0, top + h * 0.22f},
                             {x0 + w * 0.27f, top + h * 0.46f}, {cx, top + h * 0.08f},
                             {x1 - w * 0.27f, top + h * 0.46f}, {x1, top + h * 0.22f},
                             {x1 - w * 0.04f, bandTop}};
    Shape body = Inflate(Polygon(pts), w * 0.015f);
    Shape band = RoundRect(x0 + w * 0.03f, bandTop - h * 0.02f, w * 0.94f, bottom - bandTop, w * 0.05f);
    // The side balls are centred on x0 and x1 and stick out 0.065 w each, so the crown is 1.13 w
    // wide before its stroke: 248.6 pixels for w = 220, which just fits the 256 of DrawCrown.
    Shape balls = Unite(Unite(Circle(x0, top + h * 0.2f, w * 0.065f), Circle(x1, top + h * 0.2f, w * 0.065f)),
                        Circle(cx, top + h * 0.07f, w * 0.075f));
    Shape all = Unite(Unite(body, band), balls);
    c.Shadow(all, 0, w * 0.03f, w * 0.03f, kShadow);
    // Filled and stroked as a union so that no line separates balls from body; the band painted
    // next hides the body's lower edge.
    c.Fill(Unite(body, balls), GoldAcross(x0, x1));
    c.Stroke(Unite(body, balls), std::max(1.5f, w * 0.018f), kGoldEdge);
    c.Fill(band, GoldDown(bandTop, bottom));
    c.Stroke(band, std::max(1.5f, w * 0.018f), kGoldEdge);
    // Gems on the band.
    float gy = (bandTop + bottom) / 2;
    const Color gems[3] = {Hex(0x4DABF7), Hex(0xFF4D6D), Hex(0x51CF66)};
    for (int i = 0; i < 3; ++i) {
        float gx = cx + (i - 1) * w * 0.28f;
        float gr = (i == 1 ? 0.075f : 0.06f) * w;
        Shape gem = Ellipse(gx, gy, gr, gr * 0.85f);
        // Centred up and left of the gem to look lit from there; the radius of 1.4 gr puts the
        // dark stop near the opposite edge.
        c.Fill(gem, RadialGradient({gx - gr * 0.3f, gy - gr * 0.3f}, gr * 1.4f,
                                   {{0, Shade(gems[i], 0.6f)}, {0.5f, gems[i]}, {1, Shade(gems[i], -0.4f)}}));
        c.Stroke(gem, std::max(1.0f, w * 0.01f), WithAlpha(kGoldEdge, 0.8f));
    }
    c.Fill(Ellipse(cx - w * 0.18f, top + h * 0.52f, w * 0.035f, w * 0.11f), Color{1, 1, 1, 0.45f});
}

Canvas DrawCoin() {
    Canvas c(128, 128);
    PaintCoin(c, 64, 62, 56);
    return c;
}

Canvas DrawCoinsStack() {
    Canvas c(128, 128);
    // Coins lying flat, seen from above at an angle: a dark edge band under a light top face.
    auto flatCoin = [&](float cx, float cy, float r) {
        float ry = r * 0.42f, depth = r * 0.22f;
        Shape side = Unite(Ellipse(cx, cy + depth, r, ry), RoundRect(cx - r, cy, 2 * r, depth, 0));
        c.Fill(side, GoldAcross(cx - r, cx + r));
        c.Fill(Ellipse(cx, cy + depth, r, ry), Color{0.6f, 0.35f, 0.02f, 0.25f});
        c.Stroke(side, 1.5f, kGoldEdge);
        Shape top = Ellipse(cx, cy, r, ry);
        c.Fill(top, GoldDown(cy - ry, cy + ry));
        c.Stroke(top, 1.5f, kGoldEdge);
        c.Stroke(Ellipse(cx, cy, r * 0.72f, ry * 0.72f), 1.2f, WithAlpha(kGoldEdge, 0.45f));
    };
    Shape ground = Ellipse(64, 112, 54, 10);
    c.Shadow(ground, 0, 0, 6, Color{0, 0, 0, 0.3f});
    // Bottom coin first, at y = 100, 88, 76 and 64, so that each coin hides most of the face below
    // it.
    for (int i = 0; i < 4; ++i)
        flatCoin(44, 100 - i * 12.0f, 30);
    for (int i = 0; i < 2; ++i)
        flatCoin(88, 104 - i * 12.0f, 28);
    PaintCoin(c, 76, 46, 30);
    return c;
}

Canvas DrawStar() {
    Canvas c(128, 128);
    PaintStar(c, 64, 62, 58);
    return c;
}

Canvas DrawTrophy() {
    Canvas c(256, 256);
    const float cx = 128;
    // Handles behind the cup.
    Shape handles = Unite(Ring(72, 92, 30, 12), Ring(184, 92, 30, 12));
    // The ellipse reaches from y = -48 to 172 and only the part below 40 is kept, which gives a
    // cup; the lip, from 30 to 48, later covers the flat cut.
    Shape bowl = Intersect(Ellipse(cx, 62, 68, 110), HalfPlaneY(40, true, {60, 40, 196, 172}));
    bowl = Inflate(Intersect(bowl, HalfPlaneY(40, true, bowl.bounds)), 0);
    Shape lip = RoundRect(cx - 74, 30, 148, 18, 9);
    Shape stem = Polygon({{cx - 12, 160}, {cx + 12, 160}, {cx + 20, 200}, {cx - 20, 200}});
    Shape knot = Ellipse(cx, 168, 24, 9);
    Shape base = RoundRect(cx - 58, 210, 116, 32, 8);
    Shape foot = RoundRect(cx - 42, 196, 84, 18, 6);
    Shape all = Unite(Unite(Unite(handles, bowl), Unite(lip, stem)), Unite(base, foot));
    // One shadow for the union: separate ones would add up where parts overlap and would darken
    // parts already painted.
    c.Shadow(all, 0, 5, 6, kShadow);
    c.Fill(handles, GoldDown(60, 125));
    c.Stroke(handles, 2, kGoldEdge);
    c.Fill(stem, GoldAcross(cx - 20, cx + 20));
    c.Stroke(stem, 2, kGoldEdge);
    // Painted over the handles and the top of the stem to hide what runs behind the cup; the knot
    // then covers the joint around y = 168.
    c.Fill(bowl, GoldAcross(cx - 68, cx + 68));
    c.Stroke(bowl, 2.5f, kGoldEdge);
    c.Fill(lip, GoldDown(30, 48));
    c.Stroke(lip, 2.5f, kGoldEdge);
    c.Fill(knot, GoldAcross(cx - 24, cx + 24));
    c.Stroke(knot, 2, kGoldEdge);
    // Base: a dark plinth with a gold plate.
    c.Fill(foot, GoldAcross(cx - 42, cx + 42));
    c.Stroke(foot, 2, kGoldEdge);
    c.Fill(base, LinearGradient({0, 210}, {0, 242}, {{0, Hex(0x7A4A2A)}, {1, Hex(0x4A2A14)}}));
    c.Stroke(base, 2, Hex(0x2E1808));
    c.Fill(RoundRect(cx - 30, 219, 60, 14, 4), GoldDown(219, 233));
    // Emblem and shine on the bowl.
    PaintStar(c, cx, 96, 30);
    // Cut to the bowl so that the shine can't spill onto the background.
    c.Fill(Intersect(Ellipse(cx - 40, 90, 9, 40), bowl), Color{1, 1, 1, 0.45f});
    return c;
}

Canvas DrawCrown() {
    Canvas c(256, 256);
    PaintCrown(c, 128, 132, 220);
    return c;
}

}  // namespace render::art
