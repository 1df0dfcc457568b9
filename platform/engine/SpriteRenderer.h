#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// Draws a named sprite in the world, centred on its object, `size` world units wide and high before the
// object's scale. Higher sortingOrder draws later (on top).
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Vec2 size{1, 1};
    Color color;
    int sortingOrder = 0;
    bool flipX = false;

    const char* TypeName() const override { return "SpriteRenderer"; }
    void DumpFields(nlohmann::json& out) const override;
};

}  // namespace engine
