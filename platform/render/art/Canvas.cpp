/*
 * Rasterises shapes given as signed distances (negative inside) into a float RGBA buffer whose
 * colours are stored multiplied by their alpha. The fill, stroke, shadow and glow methods walk the
 * pixels near a shape, turn the distance at each pixel centre into a coverage and pass it to
 * Blend. Layers and resizing work on the stored values directly, while At and ToSurface divide the
 * alpha back out. Later calls paint over earlier ones, so call order is stacking order, and
 * ToSurface comes last to produce the 8-bit picture.
 */
#include "platform/render/art/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace render::art {

namespace {

// Antialiasing ramp one pixel wide and centred on the edge: distance -0.5 gives 1, 0 gives 0.5 and
// 0.5 gives 0.
float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

}  // namespace

Paint Solid(Color c) {
    return [c](float, float) { return c; };
}

// Projects the point onto the line between the two ends, so t is 0 at from, 1 at to and constant
// across the line. It can fall outside 0..1 beyond the ends.
Paint LinearGradient(Vec2 from, Vec2 to, std::vector<ColorStop> stops) {
    float dx = to.x - from.x, dy = to.y - from.y;
    // The floor avoids a division by zero when both ends coincide.
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=, stops = std::move(stops)](float x, float y) {
        float t = ((x - from.x) * dx + (y - from.y) * dy) / len2;
        return Gradient(stops, t);
    };
}

// t is 0 at the centre and 1 at the radius, which must be above zero because it is a divisor.
Paint RadialGradient(Vec2 c, float radius, std::vector<ColorStop> stops) {
    return [=, stops = std::move(stops)](float x, float y) {
        float t = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / radius;
        return Gradient(stops, t);
    };
}

// Sizes below 1 become 1, so the buffer is never empty. It is sized from the clamped members,
// which therefore have to be declared before px_.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), px_(width_ * height_ * 4, 0.0f) {}

// Visits the rectangle grown by a pixel and clipped to the canvas, so callbacks may index px_
// directly. They get the pixel's indices and its centre.
template <typename Fn>
void Canvas::ForEach(const Rect& r, Fn&& fn) {
    int x0 = std::max(0, static_cast<int>(std::floor(r.x0 - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(r.y0 - 1)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(r.x1 + 1)));
    int y1 = std::min(height_, static_cast<int>(std::ceil(r.y1 + 1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            fn(x, y, x + 0.5f, y + 0.5f);
}

// Returns the colour with alpha divided out. Outside the canvas, or where nothing was painted, it
// gives a default Color instead of dividing by zero.
Color Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    const float* p = &px_[(y * width_ + x) * 4];
    if (p[3] <= 0)
        return {};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Calls fn for pixels whose distance to the shape is below reach plus half a pixel, the point
// where Coverage drops to zero. Interior pixels are included however deep they lie.
template <typename Fn>
void Canvas::ForEachWithin(const Shape& s, float reach, Fn&& fn) {
    const Rect r = s.bounds.Grow(reach);
    int x0 = std::max(0, static_cast<int>(std::floor(r.x0 - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(r.y0 - 1)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(r.x1 + 1)));
    int y1 = std::min(height_, static_cast<int>(std::ceil(r.y1 + 1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1;) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = s(fx, fy);
            // With reach 0 and a distance of 11, the walk jumps 8 pixels; the minimum step of 1
            // keeps the loop moving.
            if (d >= reach + 0.5f) {
                // Far outside: the distance is a safe step to the next pixel that may be touched
                // (the fields here never overestimate by more than a little).
                x += std::max(1, static_cast<int>((d - reach) * 0.8f));
                continue;
            }
            fn(x, y, fx, fy, d);
            ++x;
        }
    }
}

template <typename Fn>
void Canvas::ForEachInside(const Shape& s, Fn&& fn) {
    ForEachWithin(s, 0.0f, fn);
}

void Canvas::Fill(const Shape& s, Color c, float opacity) {
    ForEachInside(s, [&](int x, int y, float, float, float d) { Blend(x, y, c, Coverage(d) * opacity); });
}

void Canvas::Fill(const Shape& s, const Paint& paint, float opacity) {
    ForEachInside(s, [&](int x, int y, float fx, float fy, float d) {
        Blend(x, y, paint(fx, fy), Coverage(d) * opacity);
    });
}

void Canvas::FillShaded(const Shape& s, const ShadedPaint& paint, float opacity) {
    ForEachInside(s, [&](int x, int y, float fx, float fy, float d) {
        Blend(x, y, paint(fx, fy, d), Coverage(d) * opacity);
    });
}

// The line is centred on the edge, half of it on each side, so the walk must reach width / 2
// beyond the shape.
void Canvas::Stroke(const Shape& s, float width, Color c) {
    ForEachWithin(s, width / 2, [&](int x, int y, float, float, float d) {
        Blend(x, y, c, Coverage(std::fabs(d) - width / 2));
    });
}

void Canvas::InnerStroke(const Shape& s, float width, Color c) {
    ForEachInside(s, [&](int x, int y, float, float, float d) {
        // The first term cuts at the shape's edge, the second at width inside it. For width 4,
        // distance -2 gives full cover and -6 gives none.
        Blend(x, y, c, std::min(Coverage(d), Coverage(-d - width)));
    });
}

// Paints the moved shape with a ramp from full at blur inside its edge, through half on the edge,
// to nothing at blur outside. It has to be called before the shape itself is filled to lie beneath
// it.
void Canvas::Shadow(const Shape& s, float dx, float dy, float blur, Color c) {
    // Keeps the ramp at least a pixel wide, so a blur of 0 still gives a smooth edge and
    // Smoothstep a non-empty range.
    float b = std::max(blur, 0.5f);
    ForEachWithin(Translate(s, dx, dy), b,
                  [&](int x, int y, float, float, float d) { Blend(x, y, c, 1.0f - Smoothstep(-b, b, d)); });
}

// The glow is measured from a shifted copy of the shape but cut off at the real edge. A dy of 4
// thus thickens it along the top, where pixels lie outside the copy and get full strength.
void Canvas::InnerGlow(const Shape& s, float size, Color c, float dx, float dy) {
    // Only the band near the edge is touched; the core of the shape is skipped by distance.
    Shape band = Subtract(s, Inflate(Translate(s, dx, dy), -size));
    ForEachInside(band, [&](int x, int y, float fx, float fy, float) {
        float d = s(fx - dx, fy - dy);
        float inside = Coverage(s(fx, fy));
        // Strongest at the (shifted) edge, fading inwards.
        float glow = d > 0 ? 1.0f : Smoothstep(-size, 0.0f, d);
        Blend(x, y, c, inside * glow);
    });
}

// The paint is evaluated at canvas positions, not mask positions, so a gradient keeps its place
// wherever the mask is put.
void Canvas::FillMask(const Mask& m, int ox, int oy, const Paint& paint, float opacity) {
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x) {
            float cov = m.At(x, y);
            if (cov > 0)
                Blend(x + ox, y + oy, paint(x + ox + 0.5f, y + oy + 0.5f), cov * opacity);
        }
}

void Canvas::FillMask(const Mask& m, int ox, int oy, Color c, float opacity) {
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x) {
            float cov = m.At(x, y);
            if (cov > 0)
                Blend(x + ox, y + oy, c, cov * opacity);
        }
}

// Source-over compositing with the layer's top left corner at (ox, oy); parts that fall off the
// canvas are skipped, so negative offsets work.
void Canvas::Draw(const Canvas& layer, int ox, int oy, float opacity) {
    for (int y = 0; y < layer.height_; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= height_)
            continue;
        for (int x = 0; x < layer.width_; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= width_)
                continue;
            const float* s = &layer.px_[(y * layer.width_ + x) * 4];
            float a = s[3] * opacity;
            if (a <= 0)
                continue;
            float* p = &px_[(ty * width_ + tx) * 4];
            float keep = 1.0f - a;
            // The layer's colours already contain its alpha, so they are scaled by opacity only.
            // Multiplying by a here would darken translucent pixels.
            p[0] = s[0] * opacity + p[0] * keep;
            p[1] = s[1] * opacity + p[1] * keep;
            p[2] = s[2] * opacity + p[2] * keep;
            p[3] = a + p[3] * keep;
        }
    }
}

// Places the layer so that its pivot lands on at, scaled and turned around that point; with y
// pointing down, a positive angle turns clockwise. The scale must not be zero, as the inverse
// mapping divides by it.
void Canvas::DrawTransformed(const Canvas& layer, Vec2 pivot, Vec2 at, float angle, float scale,
                             float opacity) {
    float c = std::cos(angle), sn = std::sin(angle);
    // Starts inside out so that the first corner replaces it; the turned corners then bound the
    // pixels to visit.
    Rect out{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : {Vec2{0, 0}, Vec2{float(layer.width_), 0}, Vec2{0, float(layer.height_)},
                   Vec2{float(layer.width_), float(layer.height_)}}) {
        float dx = (p.x - pivot.x) * scale, dy = (p.y - pivot.y) * scale;
        float x = at.x + dx * c - dy * sn, y = at.y + dx * sn + dy * c;
        out = Union(out, {x, y, x, y});
    }
    auto sample = [&](int x, int y, int ch) -> float {
        // Reading transparent beyond the layer makes its borders fade smoothly when turned.
        if (x < 0 || y < 0 || x >= layer.width_ || y >= layer.height_)
            return 0.0f;
        return layer.px_[(y * layer.width_ + x) * 4 + ch];
    };
    ForEach(out, [&](int x, int y, float fx, float fy) {
        float dx = fx - at.x, dy = fy - at.y;
        // Maps each target pixel back into the layer, which leaves no holes when enlarging. The
        // -0.5 turns a position into an index, since pixel 0 has its centre at 0.5.
        float sx = (dx * c + dy * sn) / scale + pivot.x - 0.5f;
        float sy = (-dx * sn + dy * c) / scale + pivot.y - 0.5f;
        int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
        float tx = sx - ix, ty = sy - iy;
        float v[4];
        for (int ch = 0; ch < 4; ++ch) {
            float top = sample(ix, iy, ch) * (1 - tx) + sample(ix + 1, iy, ch) * tx;
            float bottom = sample(ix, iy + 1, ch) * (1 - tx) + sample(ix + 1, iy + 1, ch) * tx;
            v[ch] = (top * (1 - ty) + bottom * ty) * opacity;
        }
        if (v[3] <= 0)
            return;
        float* p = &px_[(y * width_ + x) * 4];
        float keep = 1.0f - v[3];
        for (int ch = 0; ch < 4; ++ch)
            p[ch] = v[ch] + p[ch] * keep;
    });
}

// Bilinear resampling with pixel centres aligned. Mixing alpha-multiplied values keeps the colour
// of transparent pixels from bleeding into edges.
Canvas Canvas::Resized(int width, int height) const {
    Canvas out(width, height);
    float fx = static_cast<float>(width_) / out.width_, fy = static_cast<float>(height_) / out.height_;
    for (int y = 0; y < out.height_; ++y) {
        float sy = std::clamp((y + 0.5f) * fy - 0.5f, 0.0f, static_cast<float>(height_ - 1));
        int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, height_ - 1);
        float ty = sy - y0;
        for (int x = 0; x < out.width_; ++x) {
            // Going from 270 to 1080 wide, x = 5 maps to 0.875: one eighth of pixel 0 and seven
            // eighths of pixel 1. The clamp repeats the border pixels, as x = 0 would map to
            // -0.375.
            float sx = std::clamp((x + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(width_ - 1));
            int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, width_ - 1);
            float tx = sx - x0;
            const float* a = &px_[(y0 * width_ + x0) * 4];
            const float* b = &px_[(y0 * width_ + x1) * 4];
            const float* c = &px_[(y1 * width_ + x0) * 4];
            const float* d = &px_[(y1 * width_ + x1) * 4];
            float* o = &out.px_[(y * out.width_ + x) * 4];
            for (int ch = 0; ch < 4; ++ch) {
                float top = a[ch] + (b[ch] - a[ch]) * tx;
                float bottom = c[ch] + (d[ch] - c[ch]) * tx;
                o[ch] = top + (bottom - top) * ty;
            }
        }
    }
    return out;
}

Mask Canvas::Alpha() const {
    Mask m(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            m.Ref(x, y) = px_[(y * width_ + x) * 4 + 3];
    return m;
}

// Walks the whole canvas, unlike the fills, because pixels far outside the shape are the ones to
// erase.
void Canvas::ClipTo(const Shape& s) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float cov = Coverage(s(x + 0.5f, y + 0.5f));
            if (cov >= 1.0f)
                continue;
            float* p = &px_[(y * width_ + x) * 4];
            // Colour and alpha shrink together, so the stored colours stay consistent with their
            // alpha.
            for (int i = 0; i < 4; ++i)
                p[i] *= cov;
        }
}

// Returns a new surface that the caller must free with SDL_FreeSurface, or null if SDL could not
// create it.
SDL_Surface* Canvas::ToSurface() const {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surf)
        return nullptr;
    // A 4x4 ordered dither hides banding in long gradients; it never moves 0 or 255.
    static const float kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    SDL_LockSurface(surf);
    for (int y = 0; y < height_; ++y) {
        // Rows are addressed by pitch, which may be larger than width * 4.
        uint8_t* row = static_cast<uint8_t*>(surf->pixels) + y * surf->pitch;
        for (int x = 0; x < width_; ++x) {
            const float* p = &px_[(y * width_ + x) * 4];
            float a = std::clamp(p[3], 0.0f, 1.0f);
            // Offsets run from about -0.47 to 0.47 of a level. A value of 127.5 becomes 127 in
            // half of the cells and 128 in the other half.
            float dither = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.0f - 0.5f;
            auto q = [&](float v) {
                return static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255.0f + dither + 0.5f), 0, 255));
            };
            uint8_t* o = row + x * 4;
            if (a <= 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // The surface holds plain colours, so alpha is divided out here; fully transparent
            // pixels have already been handled above.
            float inv = 1.0f / a;
            o[0] = q(std::min(p[0] * inv, 1.0f));
            o[1] = q(std::min(p[1] * inv, 1.0f));
            o[2] = q(std::min(p[2] * inv, 1.0f));
            o[3] = q(a);
        }
    }
    SDL_UnlockSurface(surf);
    return surf;
}

}  // namespace render::art
