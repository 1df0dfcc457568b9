#pragma once

#include "platform/engine/Component.h"

namespace engine {

// An orthographic camera looking down the z axis from its object's position. orthographicSize is half the
// visible height in world units; the width follows the screen's aspect.
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

    float aspect() const;
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec3 world) const;
    float PixelsPerUnit() const;

    const char* TypeName() const override { return "Camera"; }
    void DumpFields(nlohmann::json& out) const override;
};

}  // namespace engine
