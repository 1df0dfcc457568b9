#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
}
namespace room {
class NetworkView;
}

namespace SNLMain {

// A seat's token in the online game: on the turn holder's device it decides the walk (entry on a six, exact
// finish) and walks block by block, telling the other device each step; on the other device the manager moves
// it as the steps arrive.
class MultiPlayer_PlayerMovement : public engine::Component {
public:
    static constexpr double kStepSeconds = 1.0;

    MultiPlayer_PlayerMovement();
    ~MultiPlayer_PlayerMovement() override;

    // Scene data.
    int viewId = 0;  // the token's networked view, the same on both devices

    int32_t CurrentPos = 0;
    std::string sprite;  // the seat's avatar
    engine::Animator* animator = nullptr;
    int32_t missedCount = 0;

    room::NetworkView* View() const { return view_.get(); }
    int32_t GetCurrentPos() const { return CurrentPos; }
    void CountPos(int v) { CurrentPos = v; }

    void CalCulateFinalPos(int diceNo);
    void MovePlayer(int finalPos);
    void NextMove(int fP);
    // The rejoin check: when this device's player owns the token and is no longer active in the room, it
    // takes its place back in the room of the game.
    void CheckRejoin();

    const char* TypeName() const override { return "MultiPlayer_PlayerMovement"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    std::unique_ptr<room::NetworkView> view_;
};

}  // namespace SNLMain
