#pragma once

#include <functional>
#include <vector>

namespace render::art {

struct Vec2 {
    float x = 0, y = 0;
};

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Rect Grow(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    Rect Moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

Rect Union(const Rect& a, const Rect& b);

// A shape is a signed distance field in pixels (negative inside) with a bounding box that holds
// every point where the distance is below zero. Distances only need to be exact near the edge,
// which is where the anti-aliasing reads them.
struct Shape {
    Rect bounds;
    std::function<float(float x, float y)> sdf;
    float operator()(float x, float y) const { return sdf(x, y); }
};

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape RoundRect(float x, float y, float w, float h, float radius);
Shape Capsule(Vec2 a, Vec2 b, float r);
// A segment whose radius changes from ra at a to rb at b.
Shape TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb);
Shape Polygon(std::vector<Vec2> points);
Shape Ring(float cx, float cy, float radius, float thickness);
// Five-pointed (or n-pointed) star, first point straight up.
Shape Star(float cx, float cy, float outer, float inner, int points = 5, float rounding = 0);

Shape Unite(const Shape& a, const Shape& b);
// Smooth union: blends the two shapes with a fillet of size k pixels.
Shape UniteSmooth(const Shape& a, const Shape& b, float k);
Shape Subtract(const Shape& a, const Shape& b);
Shape Intersect(const Shape& a, const Shape& b);
// Grows (positive) or shrinks (negative) the shape by a distance.
Shape Inflate(const Shape& s, float by);
Shape Translate(const Shape& s, float dx, float dy);
// Rotates by an angle in radians (clockwise on screen) about a pivot.
Shape Rotate(const Shape& s, float angle, Vec2 pivot);
// Half-plane below the line y = value (or above when keepBelow is false).
Shape HalfPlaneY(float y, bool keepBelow, const Rect& bounds);

}  // namespace render::art
