#include "snl/CameraPanning.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "snl/GameManager.h"

namespace SNLMain {

float CameraPanning::Clamped(float y) const {
    return std::clamp(y, min, max);
}

void CameraPanning::OnStart() {
    GameManager* gm = GameManager::Running();
    if (gm && gm->currentPlayer >= 0 && gm->currentPlayer < static_cast<int>(gm->playersObject.size())) {
        currentPlayer = gm->playersObject[gm->currentPlayer];
    }
}

void CameraPanning::ChangeTransform(engine::Object* changePlayer) {
    currentPlayer = changePlayer;
    if (changePlayer) {
        engine().tweens().MoveY(&object(), Clamped(changePlayer->position().y), 0.85);
    }
}

void CameraPanning::OnLateUpdate() {
    if (!currentPlayer) {
        return;
    }
    // A fresh movement every frame trails the token; the newest one alone decides where the camera goes, so
    // the older ones are dropped.
    engine().tweens().Kill(&object());
    engine().tweens().MoveY(&object(), Clamped(currentPlayer->position().y), 0.55);
}

void CameraPanning::DumpFields(nlohmann::json& out) const {
    out["min"] = min;
    out["max"] = max;
    out["following"] = currentPlayer ? currentPlayer->name() : "";
}

}  // namespace SNLMain
