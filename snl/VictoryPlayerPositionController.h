#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Object;
}

namespace SNLMain {

// Shows the finishers of the last offline game on their places, first place first.
class VictoryPlayerPositionController : public engine::Component {
public:
    engine::Object* bluePlayer = nullptr;
    engine::Object* redPlayer = nullptr;
    engine::Object* greenPlayer = nullptr;
    engine::Object* yellowPlayer = nullptr;
    std::vector<engine::Object*> position;
    std::vector<std::string> winPlayers;

    const char* TypeName() const override { return "VictoryPlayerPositionController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
};

}  // namespace SNLMain
