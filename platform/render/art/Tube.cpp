/*
 * Models a tapering tube as a signed distance field that can be sampled pixel by pixel. The
 * constructor sums arc lengths along the points and lists the segments in a coarse grid; a query
 * then measures only the segments listed in the cell under the pixel. The data block is constant
 * once built, so copies of a tube and the shapes made from it share it.
 */
#include "platform/render/art/Tube.h"

#include <algorithm>
#include <cmath>

namespace render::art {

namespace {
constexpr float kMargin = 8;  // distance up to which queries are exact
}

Tube::Tube(std::vector<Vec2> points, std::vector<float> radii) {
    auto d = std::make_shared<Data>();
    d->p = std::move(points);
    d->r = std::move(radii);
    // A short radius list is padded with its last value, or with 1 if it is empty, and a long one
    // is cut, so each point has a radius.
    d->r.resize(d->p.size(), d->r.empty() ? 1.0f : d->r.back());
    float maxR = 0;
    d->bounds = {1e9f, 1e9f, -1e9f, -1e9f};
    d->start.assign(d->p.size(), 0.0f);
    for (size_t i = 0; i < d->p.size(); ++i) {
        maxR = std::max(maxR, d->r[i]);
        d->bounds = Union(d->bounds, {d->p[i].x, d->p[i].y, d->p[i].x, d->p[i].y});
        if (i > 0)
            d->start[i] = d->start[i - 1] + std::hypot(d->p[i].x - d->p[i - 1].x, d->p[i].y - d->p[i - 1].y);
    }
    d->length = d->start.empty() ? 0.0f : d->start.back();
    d->bounds = d->bounds.Grow(maxR);
    d->reach = maxR + kMargin;
    // The grid covers the bounds plus the margin on each side. A tube from (0,0) to (100,0) with
    // radius 10 is 120 by 20 px, giving ceil(136/16) = 9 columns and ceil(36/16) = 3 rows.
    d->cols = std::max(1, static_cast<int>(std::ceil((d->bounds.x1 - d->bounds.x0 + 2 * kMargin) / d->cell)));
    d->rows = std::max(1, static_cast<int>(std::ceil((d->bounds.y1 - d->bounds.y0 + 2 * kMargin) / d->cell)));
    d->grid.resize(d->cols * d->rows);
    for (size_t i = 0; i + 1 < d->p.size(); ++i) {
        // The segment's box grows by its larger radius plus the margin before it is entered in the
        // cells; with less, Query would miss surfaces closer than the margin.
        float rr = std::max(d->r[i], d->r[i + 1]) + kMargin;
        float x0 = std::min(d->p[i].x, d->p[i + 1].x) - rr, x1 = std::max(d->p[i].x, d->p[i + 1].x) + rr;
        float y0 = std::min(d->p[i].y, d->p[i + 1].y) - rr, y1 = std::max(d->p[i].y, d->p[i + 1].y) + rr;
        auto cx = [&](float x) {
            return std::clamp(static_cast<int>((x - d->bounds.x0 + kMargin) / d->cell), 0, d->cols - 1);
        };
        auto cy = [&](float y) {
            return std::clamp(static_cast<int>((y - d->bounds.y0 + kMargin) / d->cell), 0, d->rows - 1);
        };
        for (int gy = cy(y0); gy <= cy(y1); ++gy)
            for (int gx = cx(x0); gx <= cx(x1); ++gx)
                d->grid[gy * d->cols + gx].push_back(static_cast<int>(i));
    }
    data_ = std::move(d);
}

TubePoint Tube::Query(float x, float y) const {
    const Data& d = *data_;
    TubePoint best;
    best.d = kMargin;  // nothing registered nearby: at least this far away
    int gx = static_cast<int>(std::floor((x - d.bounds.x0 + kMargin) / d.cell));
    int gy = static_cast<int>(std::floor((y - d.bounds.y0 + kMargin) / d.cell));
    if (gx < 0 || gy < 0 || gx >= d.cols || gy >= d.rows) {
        // Outside the grid: the distance to the box is a safe lower bound.
        float dx = std::max({d.bounds.x0 - x, 0.0f, x - d.bounds.x1});
        float dy = std::max({d.bounds.y0 - y, 0.0f, y - d.bounds.y1});
        best.d = std::max(kMargin, std::hypot(dx, dy));
        return best;
    }
    for (int i : d.grid[gy * d.cols + gx]) {
        Vec2 a = d.p[i], b = d.p[i + 1];
        float bax = b.x - a.x, bay = b.y - a.y, pax = x - a.x, pay = y - a.y;
        float len2 = bax * bax + bay * bay;
        // Nearest position on the segment, 0 to 1; a zero-length segment counts as its first
        // point, which avoids dividing by zero. For (0,0) to (100,0) with radii 10 to 20, the
        // pixel (50,12) gives h 0.5, radius 15, distance -3, along 50 and across 0.8.
        float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
        float ex = pax - bax * h, ey = pay - bay * h;
        float dist = std::sqrt(ex * ex + ey * ey);
        float r = d.r[i] + (d.r[i + 1] - d.r[i]) * h;
        float sd = dist - r;
        if (sd < best.d) {
            best.d = sd;
            best.along = d.start[i] + (d.start[i + 1] - d.start[i]) * h;
            float cross = bax * pay - bay * pax;
            best.across = std::clamp((cross < 0 ? -dist : dist) / std::max(r, 0.5f), -1.0f, 1.0f);
            best.radius = r;
        }
    }
    return best;
}

Shape Tube::AsShape() const {
    Tube self = *this;
    // The lambda holds its own Tube copy, so the shape may outlive this object.
    return {Bounds(), [self](float x, float y) { return self.Query(x, y).d; }};
}

}  // namespace render::art
