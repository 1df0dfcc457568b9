#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/render/art/Color.h"
#include "platform/render/art/Mask.h"
#include "platform/render/art/Shape.h"

struct SDL_Surface;

namespace render::art {

// Colour of a fill at a pixel centre.
using Paint = std::function<Color(float x, float y)>;
// Colour of a fill that also knows the signed distance to the shape's edge (negative inside),
// for bevels, rims and inner shading.
using ShadedPaint = std::function<Color(float x, float y, float d)>;

Paint Solid(Color c);
Paint LinearGradient(Vec2 from, Vec2 to, std::vector<ColorStop> stops);
Paint RadialGradient(Vec2 centre, float radius, std::vector<ColorStop> stops);

// Premultiplied float RGBA drawing surface with anti-aliased, source-over compositing.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(const Shape& s, Color c, float opacity = 1.0f);
    void Fill(const Shape& s, const Paint& paint, float opacity = 1.0f);
    void FillShaded(const Shape& s, const ShadedPaint& paint, float opacity = 1.0f);
    // Line of the given width centred on the shape's edge.
    void Stroke(const Shape& s, float width, Color c);
    // Band of the given width just inside the edge.
    void InnerStroke(const Shape& s, float width, Color c);
    // Soft blurred copy of the shape, offset; drawn before the shape itself.
    void Shadow(const Shape& s, float dx, float dy, float blur, Color c);
    // Glow inside the edge fading inwards over `size` pixels (inner shadow or rim light).
    void InnerGlow(const Shape& s, float size, Color c, float dx = 0, float dy = 0);

    void FillMask(const Mask& m, int ox, int oy, const Paint& paint, float opacity = 1.0f);
    void FillMask(const Mask& m, int ox, int oy, Color c, float opacity = 1.0f);
    // Composites another canvas at (ox, oy) with an overall opacity.
    void Draw(const Canvas& layer, int ox, int oy, float opacity = 1.0f);
    // Composites another canvas rotated (radians, clockwise) and scaled about its pivot, which
    // lands on `at`; sampled bilinearly.
    void DrawTransformed(const Canvas& layer, Vec2 pivot, Vec2 at, float angle, float scale,
                         float opacity = 1.0f);
    // A bilinear resample to another size (for smooth layers drawn at low resolution).
    Canvas Resized(int width, int height) const;
    // Coverage of this canvas (its alpha), e.g. to cast a shadow of a whole layer.
    Mask Alpha() const;
    // Multiplies alpha by a mask (same size), e.g. to clip a pattern to a shape.
    void ClipTo(const Shape& s);

    // Blends a colour into a pixel with the given coverage; out-of-range pixels are ignored.
    void Blend(int x, int y, Color c, float coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        if (a <= 0)
            return;
        float* p = &px_[(y * width_ + x) * 4];
        float keep = 1.0f - a;
        p[0] = c.r * a + p[0] * keep;
        p[1] = c.g * a + p[1] * keep;
        p[2] = c.b * a + p[2] * keep;
        p[3] = a + p[3] * keep;
    }
    Color At(int x, int y) const;  // straight alpha

    // A new SDL_PIXELFORMAT_RGBA32 surface (straight alpha) with the canvas content; caller frees.
    SDL_Surface* ToSurface() const;

private:
    template <typename Fn>
    void ForEach(const Rect& r, Fn&& fn);
    // Visits the pixels closer than `reach` to the shape (or inside), skipping empty runs by distance.
    template <typename Fn>
    void ForEachWithin(const Shape& s, float reach, Fn&& fn);
    template <typename Fn>
    void ForEachInside(const Shape& s, Fn&& fn);

    int width_, height_;
    std::vector<float> px_;  // premultiplied r, g, b, a
};

}  // namespace render::art
