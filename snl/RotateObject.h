#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

namespace SNLMain {

// Spins a screen element clockwise, ever faster, until isStop is set.
class RotateObject : public engine::Component {
public:
    engine::Object* rect = nullptr;
    float timer = 0;
    bool isStop = false;

    const char* TypeName() const override { return "RotateObject"; }

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace SNLMain
