/*
 * Computes an orthographic camera size once, at start, from the sprite's size scaled to world
 * units and the screen's width-to-height ratio, and writes it to the main camera.
 */
#include "chess/CameraSizeHandler.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Wiring.h"

namespace Chess {

float CameraSizeHandler::FittedSize(float w, float h, float screenRatio) {
    if (h <= 0 || screenRatio <= 0) {
        return h / 2;
    }
    float pictureRatio = w / h;
    if (screenRatio >= pictureRatio) {
        return h / 2;
    }
    // The visible width is twice the size times the screen ratio, so the size grows until that
    // equals w: a 10 x 10 picture at ratio 0.5 gets 10, showing 20 high and 10 wide.
    return h / 2 * pictureRatio / screenRatio;
}

void CameraSizeHandler::OnStart() {
    engine::Camera* camera = engine().mainCamera();
    if (!engine::Wiring::Require(*this, containerSpriteRenderer, "containerSpriteRenderer") || !camera ||
        engine().screenHeight() <= 0) {
        return;
    }
    engine::Vec3 scale = containerSpriteRenderer->object().lossyScale();
    float w = containerSpriteRenderer->size.x * scale.x;
    float h = containerSpriteRenderer->size.y * scale.y;
    float ratio = static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
    camera->orthographicSize = FittedSize(w, h, ratio);
}

}  // namespace Chess
