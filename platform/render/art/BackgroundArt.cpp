#include "platform/render/art/BackgroundArt.h"

#include <cmath>

#include "platform/render/art/Noise.h"

namespace render::art {

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kPi = static_cast<float>(M_PI);

// Scatters faint shapes on a jittered grid so the pattern looks random but never clumps.
void Scatter(Canvas& c, int cols, int rows, uint32_t seed, float alpha) {
    float cw = static_cast<float>(kW) / cols, ch = static_cast<float>(kH) / rows;
    for (int gy = 0; gy < rows; ++gy)
        for (int gx = 0; gx < cols; ++gx) {
            float x = (gx + 0.2f + 0.6f * Hash01(gx, gy, seed)) * cw;
            float y = (gy + 0.2f + 0.6f * Hash01(gx, gy, seed + 1)) * ch;
            float size = 18 + 26 * Hash01(gx, gy, seed + 2);
            float angle = Hash01(gx, gy, seed + 3) * kPi;
            int kind = static_cast<int>(Hash01(gx, gy, seed + 4) * 4);
            Color col{1, 1, 1, alpha * (0.6f + 0.4f * Hash01(gx, gy, seed + 5))};
            switch (kind) {
                case 0:
                    c.Fill(Circle(x, y, size * 0.45f), col);
                    break;
                case 1:
                    c.Fill(Rotate(Star(x, y, size * 0.6f, size * 0.28f, 5, 2), angle, {x, y}), col);
                    break;
                case 2: {
                    // A die outline with one pip.
                    Shape die = Rotate(RoundRect(x - size / 2, y - size / 2, size, size, size * 0.22f), angle,
                                       {x, y});
                    c.Stroke(die, 4, col);
                    c.Fill(Circle(x, y, size * 0.12f), col);
                    break;
                }
                default:
                    c.Stroke(Circle(x, y, size * 0.4f), 4, col);
                    break;
            }
        }
}

}  // namespace

// The smooth base of a background is drawn at a quarter of the size and enlarged: it has no
// edges to lose, and it is sixteen times fewer pixels to shade.
constexpr int kLowRes = 4;

static Canvas Enlarged(const Canvas& low) {
    return low.Resized(kW, kH);
}

Canvas DrawMenuBackground() {
    Canvas low(kW / kLowRes, kH / kLowRes);
    const Color top = Hex(0x4C6EF5), mid = Hex(0x7048E8), bottom = Hex(0xAE3EC9);
    const float sx = kW / 2.0f, sy = 620;
    low.Fill(RoundRect(-2, -2, kW / kLowRes + 4, kH / kLowRes + 4, 0), [&](float lx, float ly) {
        float x = lx * kLowRes, y = ly * kLowRes;
        float v = y / kH;
        Color col = v < 0.5f ? Mix(top, mid, v * 2) : Mix(mid, bottom, (v - 0.5f) * 2);
        // Soft sunburst behind the title area, fading with distance.
        float dx = x - sx, dy = y - sy;
        float dist = std::sqrt(dx * dx + dy * dy);
        float ray = 0.5f + 0.5f * std::sin(std::atan2(dy, dx) * 12);
        float rays = Smoothstep(0.45f, 0.55f, ray) * 0.07f * std::exp(-dist / 900);
        float glow = 0.22f * std::exp(-dist * dist / (2 * 420.0f * 420.0f));
        col = Shade(col, rays + glow);
        // Gentle vignette at the bottom corners.
        float edge = std::pow(std::fabs(x - sx) / sx, 2.0f) * v;
        return Shade(col, -0.18f * edge);
    });
    Canvas c = Enlarged(low);
    Scatter(c, 6, 10, 21, 0.07f);
    return c;
}

Canvas DrawGameBackground() {
    Canvas low(kW / kLowRes, kH / kLowRes);
    const Color top = Hex(0x15AABF), bottom = Hex(0x0B3D5C);
    low.Fill(RoundRect(-2, -2, kW / kLowRes + 4, kH / kLowRes + 4, 0), [&](float lx, float ly) {
        float x = lx * kLowRes, y = ly * kLowRes;
        float v = y / kH;
        Color col = Mix(top, bottom, Smoothstep(0.0f, 1.0f, v));
        float dx = (x - kW / 2.0f) / kW, dy = (y - kH * 0.45f) / kH;
        float vignette = std::min(1.0f, (dx * dx + dy * dy) * 2.2f);
        return Shade(col, 0.1f - 0.25f * vignette);
    });
    Canvas c = Enlarged(low);
    // A fine diagonal grid of dots.
    for (int gy = 0; gy < kH / 48 + 1; ++gy)
        for (int gx = 0; gx < kW / 48 + 1; ++gx) {
            float x = gx * 48.0f + (gy % 2) * 24.0f, y = gy * 48.0f;
            c.Fill(Circle(x, y, 3.5f), Color{1, 1, 1, 0.06f});
        }
    return c;
}

}  // namespace render::art
