/*
 * Turns packed 0xRRGGBB values into float colours and derives shades and gradients from them, both
 * through the same linear Mix.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace render::art {

// Straight-alpha colour with float channels in 0..1 (sRGB values, blended as stored).
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Color Hex(uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

inline Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

// t is not clamped: values outside 0..1 extrapolate and can push channels out of range, so Shade
// and Gradient bound it before calling.
inline Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Towards white (amount > 0) or black (amount < 0), keeping alpha.
inline Color Shade(const Color& c, float amount) {
    Color target = amount >= 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
    return Mix(c, target, std::clamp(amount < 0 ? -amount : amount, 0.0f, 1.0f));
}

struct ColorStop {
    float t;
    Color color;
};

// Piecewise-linear gradient lookup; stops must be sorted by t.
inline Color Gradient(const std::vector<ColorStop>& stops, float t) {
    if (stops.empty())
        return {};
    if (t <= stops.front().t)
        return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        // The first stop at or past t ends the segment: with stops at 0, 0.3, 0.7 and 1, t = 0.5
        // falls between 0.3 and 0.7 and gives f = 0.5.
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            float f = span > 0 ? (t - stops[i - 1].t) / span : 1.0f;
            return Mix(stops[i - 1].color, stops[i].color, f);
        }
    }
    return stops.back().color;
}

// Passing e0 above e1 gives a falling curve: Smoothstep(10, 0, 2.5) has t = 0.75 and returns about
// 0.84.
inline float Smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace render::art
