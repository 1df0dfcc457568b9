#pragma once

#include "chess/GamePlayManager.h"
#include "platform/engine/Component.h"

namespace Chess {

// On a board square ("00".."77"): a pointer released on it counts as released at the square's centre, so a
// script can tap a square by its fixed name while the cell standing there changes its name with its piece.
class CellAnchor : public engine::Component {
public:
    const char* TypeName() const override { return "CellAnchor"; }
    void OnPointerUp(const engine::Pointer& pointer) override {
        if (GamePlayManager::instance) {
            GamePlayManager::instance->PointerReleased(pointer.world);
        }
    }
};

}  // namespace Chess
