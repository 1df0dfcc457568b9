#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

namespace SNLMain {

// Two tokens on one block stand side by side, smaller; a token left alone gets its normal size back.
class PlayerScaleController : public engine::Component {
public:
    static constexpr engine::Vec3 kSharedScale{0.65f, 0.5560085f, 0.65f};
    static constexpr float kSharedOffset = 0.15f;

    void CheckPlayerScale(int lastPosion);
    void ChangeScale(const std::vector<engine::Object*>& samePlayerPos);

    const char* TypeName() const override { return "PlayerScaleController"; }
};

}  // namespace SNLMain
