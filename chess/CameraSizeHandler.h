#pragma once

#include "platform/engine/Component.h"

namespace engine {
class SpriteRenderer;
}

namespace Chess {

// Fits the main camera so that the whole board picture is visible, touching the screen's edges on the
// tighter side.
class CameraSizeHandler : public engine::Component {
public:
    engine::SpriteRenderer* containerSpriteRenderer = nullptr;

    // The orthographic size for a picture of w x h world units on a screen of this width / height ratio.
    static float FittedSize(float w, float h, float screenRatio);

    const char* TypeName() const override { return "CameraSizeHandler"; }

protected:
    void OnStart() override;
};

}  // namespace Chess
