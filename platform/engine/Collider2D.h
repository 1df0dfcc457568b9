#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Makes a world object reachable by the 2D hit test: a box of `size` (or a circle of `radius` when it is
// above zero), centred on the object, scaled with it.
class Collider2D : public Component {
public:
    Vec2 size{1, 1};
    float radius = 0;
    int sortingOrder = 0;  // among overlapping colliders the highest wins

    bool Contains(Vec3 worldPoint) const;
    const char* TypeName() const override { return "Collider2D"; }
};

}  // namespace engine
