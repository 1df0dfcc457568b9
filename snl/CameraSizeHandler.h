#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace SNLMain {

// Sizes the orthographic camera once so that the board picture fits the screen, its whole width included.
class CameraSizeHandler : public engine::Component {
public:
    engine::Camera* camera = nullptr;
    engine::SpriteRenderer* containerSpriteRenderer = nullptr;
    float changeF = 0;

    // The size that fits a picture of these world bounds on a screen of this ratio.
    static float FittedSize(float boundsWidth, float boundsHeight, float screenRatio, float changeF);

    const char* TypeName() const override { return "CameraSizeHandler"; }

protected:
    void OnStart() override;
};

}  // namespace SNLMain
