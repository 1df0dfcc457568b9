#pragma once

#include <memory>
#include <vector>

#include "platform/render/art/Shape.h"

namespace render::art {

// Where a pixel lies relative to a tube (a polyline with a radius at every point).
struct TubePoint {
    float d = 1e9f;    // signed distance to the surface, negative inside
    float along = 0;   // arc length from the first point, in pixels
    float across = 0;  // -1 .. 1 from one flank to the other (0 on the centre line)
    float radius = 1;  // tube radius there
};

// A tapering tube such as a snake's body. Queries use a grid of segments, so a long body costs
// about the same per pixel as a short one.
class Tube {
public:
    Tube(std::vector<Vec2> points, std::vector<float> radii);

    TubePoint Query(float x, float y) const;
    float Length() const { return data_->length; }
    Rect Bounds() const { return data_->bounds; }
    // The tube as a shape (shares the data).
    Shape AsShape() const;

private:
    struct Data {
        std::vector<Vec2> p;
        std::vector<float> r, start;  // radius and arc length at each point
        float length = 0;
        Rect bounds;
        float cell = 16, reach = 0;
        int cols = 0, rows = 0;
        std::vector<std::vector<int>> grid;  // segment indices per cell
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace render::art
