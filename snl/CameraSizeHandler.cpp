/*
 * Sets the camera's orthographic size at start from the board picture's world size and the
 * screen's width-to-height ratio. If a part is missing or the picture has no area, the camera
 * keeps its size.
 */
#include "snl/CameraSizeHandler.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Wiring.h"

namespace SNLMain {

float CameraSizeHandler::FittedSize(float boundsWidth, float boundsHeight, float screenRatio, float changeF) {
    float boardRatio = boundsWidth / boundsHeight;
    // Half the visible height. A 10 by 10 board on a screen of ratio 0.5 grows from 5 to 10,
    // before changeF is taken off.
    float size = boundsHeight / 2;
    if (screenRatio < boardRatio) {
        // A narrower screen than the board: grow so that the full width shows.
        size = boundsHeight / 2 * (boardRatio / screenRatio);
    }
    return size - changeF;
}

void CameraSizeHandler::OnStart() {
    if (!engine::Wiring::Require(*this, camera, "camera") ||
        !engine::Wiring::Require(*this, containerSpriteRenderer, "containerSpriteRenderer")) {
        return;
    }
    float screenRatio =
        static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
    engine::Vec3 scale = containerSpriteRenderer->object().lossyScale();
    float width = containerSpriteRenderer->size.x * std::abs(scale.x);
    float height = containerSpriteRenderer->size.y * std::abs(scale.y);
    // A zero height would make FittedSize divide by zero.
    if (width <= 0 || height <= 0) {
        return;
    }
    camera->orthographicSize = FittedSize(width, height, screenRatio, changeF);
}

}  // namespace SNLMain
