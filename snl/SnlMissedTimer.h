#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Image;
}

namespace SNLMain {

// The countdown ring beside a die: its fill shows the share of the turn's time left. It only shows the time;
// the die's scheduled call ends the turn.
class SnlMissedTimer : public engine::Component {
public:
    bool pause = true;
    engine::Image* timeImg = nullptr;
    float time = 7;

    void RestartTime();

    const char* TypeName() const override { return "SnlMissedTimer"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace SNLMain
