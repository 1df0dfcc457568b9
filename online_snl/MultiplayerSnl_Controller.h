#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Animator;
}

namespace SNLMain {

class MultiPlayer_PlayerMovement;

// A snake or ladder of the online board. The turn holder's forms (Ladder, BeforeSnake) carry the token, tell
// the other device and end the turn; the other device's forms (LadderClient, BeforeSnakeClient) only show it.
// Its kind is its object's tag, "Snake" or "Ladder"; the scene gives its ends as block numbers counted
// from 1.
class MultiplayerSnl_Controller : public engine::Component {
public:
    static constexpr double kClimbSeconds = 1.0;

    MultiplayerSnl_Controller();

    int32_t startPos = 0;
    int32_t EndPos = 0;
    MultiPlayer_PlayerMovement* player = nullptr;
    engine::Vec3 inialScale{1, 1, 1};
    engine::Animator* animator = nullptr;

    const std::string& GetBlockName() const;
    int32_t GetstartPos() const { return startPos; }

    void Ladder(MultiPlayer_PlayerMovement* token, int a);
    void SetBlock();
    void LadderClient(MultiPlayer_PlayerMovement* token);
    void SetBlockClient();
    void BeforeSnake(MultiPlayer_PlayerMovement* token);
    void AfterEating();
    void BeforeSnakeClient(MultiPlayer_PlayerMovement* token);
    void AfterEatingClient();

    const char* TypeName() const override { return "MultiplayerSnl_Controller"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    // The turn holder's climb ends the turn; the other device's only sets the token down.
    void Climb(MultiPlayer_PlayerMovement* token, bool turnHolder);
    // The token set down on the end block; false when there is no token or no such block.
    bool PutDown();
    // Hides the token in the snake's mouth and plays the animation, whose end calls `after`.
    void Swallow(MultiPlayer_PlayerMovement* token, const char* trigger,
                 void (MultiplayerSnl_Controller::*after)());
};

}  // namespace SNLMain
