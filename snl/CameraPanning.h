#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

namespace SNLMain {

// Moves the camera up and down after a token, within [min, max]; only the height changes.
class CameraPanning : public engine::Component {
public:
    engine::Object* currentPlayer = nullptr;
    float min = 0;
    float max = 0;

    void ChangeTransform(engine::Object* changePlayer);

    const char* TypeName() const override { return "CameraPanning"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    float Clamped(float y) const;
};

}  // namespace SNLMain
