/*
 * Builds shapes as pairs of a bounding box and a distance function. Primitives compute the
 * distance directly, while the combinators wrap the functions of existing shapes, so one sample at
 * a pixel runs down the whole tree. Captures are by value, so a result outlives its arguments, but
 * copying a shape also copies what it captured, polygon vertices included. Each function derives
 * its box alongside the distance, and a change to one must be matched in the other.
 */
#include "platform/render/art/Shape.h"

#include <algorithm>
#include <cmath>

namespace render::art {

namespace {

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

}  // namespace

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape Circle(float cx, float cy, float r) {
    return {{cx - r, cy - r, cx + r, cy + r}, [=](float x, float y) { return Length(x - cx, y - cy) - r; }};
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return {{cx - rx, cy - ry, cx + rx, cy + ry}, [=](float x, float y) {
                float px = (x - cx), py = (y - cy);
                // An estimate rather than the true distance, but zero exactly on the edge. With rx
                // 4 and ry 2, the point 6 to the right of the centre gives k0 = 1.5 and k1 =
                // 0.375, hence 1.5 * 0.5 / 0.375 = 2.
                float k0 = Length(px / rx, py / ry);
                float k1 = Length(px / (rx * rx), py / (ry * ry));
                // At the centre both lengths vanish and the quotient would be 0 / 0.
                if (k1 < 1e-6f)
                    return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            }};
}

Shape RoundRect(float x, float y, float w, float h, float radius) {
    float hx = w / 2, hy = h / 2, cx = x + hx, cy = y + hy;
    // A radius above half the shorter side is cut back, so a 20 x 10 box with radius 8 uses 5 and
    // gets semicircular ends.
    float r = std::min({radius, hx, hy});
    return {{x, y, x + w, y + h}, [=](float px, float py) {
                float qx = std::fabs(px - cx) - hx + r;
                float qy = std::fabs(py - cy) - hy + r;
                float outside = Length(std::max(qx, 0.0f), std::max(qy, 0.0f));
                return outside + std::min(std::max(qx, qy), 0.0f) - r;
            }};
}

Shape Capsule(Vec2 a, Vec2 b, float r) {
    return TaperedCapsule(a, b, r, r);
}

Shape TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb) {
    float rm = std::max(ra, rb);
    Rect bounds{std::min(a.x, b.x) - rm, std::min(a.y, b.y) - rm, std::max(a.x, b.x) + rm,
                std::max(a.y, b.y) + rm};
    return {bounds, [=](float x, float y) {
                float pax = x - a.x, pay = y - a.y, bax = b.x - a.x, bay = b.y - a.y;
                float len2 = bax * bax + bay * bay;
                // h is the nearest point's position along the segment, 0 at a and 1 at b.
                // Coinciding ends would divide by zero, so they fall back to a circle of radius
                // ra.
                float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
                return Length(pax - bax * h, pay - bay * h) - (ra + (rb - ra) * h);
            }};
}

Shape Polygon(std::vector<Vec2> pts) {
    // Starts inside out so that the first Union replaces it with a real point.
    Rect bounds{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& p : pts)
        bounds = Union(bounds, {p.x, p.y, p.x, p.y});
    return {bounds, [pts = std::move(pts)](float x, float y) {
                size_t n = pts.size();
                float d = 1e30f;
                float s = 1.0f;
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    float ex = pts[j].x - pts[i].x, ey = pts[j].y - pts[i].y;
                    float wx = x - pts[i].x, wy = y - pts[i].y;
                    float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
                    float bx = wx - ex * h, by = wy - ey * h;
                    d = std::min(d, bx * bx + by * by);
                    // Each edge that crosses the sample's row on one side of it flips the sign, so
                    // an odd count means inside, whatever the winding and also for concave
                    // outlines. Pairing >= with < counts a vertex lying exactly on the row once.
                    bool c1 = y >= pts[i].y, c2 = y<pts[j].y, c3 = ex * wy> ey * wx;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                        s = -s;
                }
                return s * std::sqrt(d);
            }};
}

Shape Ring(float cx, float cy, float radius, float thickness) {
    float outer = radius + thickness / 2;
    return {{cx - outer, cy - outer, cx + outer, cy + outer},
            [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - radius) - thickness / 2; }};
}

Shape Star(float cx, float cy, float outer, float inner, int points, float rounding) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        float ang = -static_cast<float>(M_PI) / 2 + static_cast<float>(M_PI) * i / points;
        // Vertices are pulled in by the rounding that Inflate adds back below, so the tips still
        // reach outer. Keep rounding below inner, or the notch radius turns negative.
        float r = (i % 2 == 0) ? outer - rounding : inner - rounding;
        pts.push_back({cx + r * std::cos(ang), cy + r * std::sin(ang)});
    }
    Shape s = Polygon(std::move(pts));
    return rounding > 0 ? Inflate(s, rounding) : s;
}

Shape Unite(const Shape& a, const Shape& b) {
    return {Union(a.bounds, b.bounds), [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); }};
}

Shape UniteSmooth(const Shape& a, const Shape& b, float k) {
    return {Union(a.bounds, b.bounds).Grow(k / 4), [a, b, k](float x, float y) {
                float da = a(x, y), db = b(x, y);
                // k must be positive. Where the distances differ by k or more this is the plain
                // minimum; where they are equal it drops k / 4 below, which is why the box grows
                // by that much.
                float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
                return db + (da - db) * h - k * h * (1.0f - h);
            }};
}

Shape Subtract(const Shape& a, const Shape& b) {
    return {a.bounds, [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); }};
}

Shape Intersect(const Shape& a, const Shape& b) {
    // Boxes that do not overlap yield an inverted rect, with x0 above x1 or y0 above y1.
    Rect r{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
           std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
    return {r, [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); }};
}

Shape Inflate(const Shape& s, float by) {
    // Shrinking leaves the box as it was: looser than needed, but still holding the shape.
    return {s.bounds.Grow(std::max(by, 0.0f)), [s, by](float x, float y) { return s(x, y) - by; }};
}

Shape Translate(const Shape& s, float dx, float dy) {
    return {s.bounds.Moved(dx, dy), [s, dx, dy](float x, float y) { return s(x - dx, y - dy); }};
}

Shape Rotate(const Shape& s, float angle, Vec2 pivot) {
    float c = std::cos(angle), sn = std::sin(angle);
    Rect out{1e9f, 1e9f, -1e9f, -1e9f};
    const Rect& b = s.bounds;
    for (Vec2 p : {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x0, b.y1}, Vec2{b.x1, b.y1}}) {
        float rx = pivot.x + (p.x - pivot.x) * c - (p.y - pivot.y) * sn;
        float ry = pivot.y + (p.x - pivot.x) * sn + (p.y - pivot.y) * c;
        out = Union(out, {rx, ry, rx, ry});
    }
    // The box corners turn forwards, but the sample turns backwards into the unrotated shape. For
    // a quarter turn about the origin, corner (10, 0) lands on (0, 10), and sampling (0, 10) reads
    // (10, 0).
    return {out, [s, c, sn, pivot](float x, float y) {
                float dx = x - pivot.x, dy = y - pivot.y;
                return s(pivot.x + dx * c + dy * sn, pivot.y - dx * sn + dy * c);
            }};
}

Shape HalfPlaneY(float y0, bool keepBelow, const Rect& bounds) {
    return {bounds, [y0, keepBelow](float, float y) { return keepBelow ? y0 - y : y - y0; }};
}

}  // namespace render::art
