#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
}

namespace SNLMain {

class PlayerScript;

// A snake or a ladder of the pool. Its kind is its object's tag, "Snake" or "Ladder". The scene gives its
// ends as block numbers counted from 1; initialisation turns them into block indices.
class SNLController : public engine::Component {
public:
    SNLController();

    int32_t startPos = 0;
    int32_t EndPos = 0;
    PlayerScript* player = nullptr;  // the token being carried, if any
    engine::Animator* animator = nullptr;
    std::vector<int32_t> randomNo;
    // How long a snake that Quick mode hid takes to swallow a token (its eating animation's length).
    double hiddenEatingSeconds = 1.0;

    const std::string& GetBlockName() const;
    int32_t GetstartPos() const { return startPos; }

    void Ladder(PlayerScript* token);
    void SetBlock();
    void BeforeSnackEating(PlayerScript* token);
    void AfterEating();

    const char* TypeName() const override { return "SNLController"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
};

}  // namespace SNLMain
