#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
}

namespace SNLMain {

// A seat's token: decides how far a roll takes it (entry on a six, exact finish, Master mode's even rolls),
// walks it block by block, then hands over to a snake or ladder, records a finish or passes the turn.
class PlayerScript : public engine::Component {
public:
    PlayerScript();

    int32_t currentPosition = 0;  // index into the board's blocks; 0 the starting block
    std::string playerName;
    engine::Vec3 inialScale{1, 1, 1};
    int32_t counterScaleCall = 0;
    engine::Animator* animator = nullptr;
    std::string currPlayerSprite;  // the seat's avatar
    int32_t missedCount = 0;       // timed-out turns in this game

    void CalculateMovePlayer(int finalPosition);
    void CheckRemanigPosition(int getFinalPos);
    void MovePlayer(int finalPosition);
    void NewPosition(int FinalPos);
    engine::Routine WaitForNextTurnTime();

    int32_t GetCurrentPos() const { return currentPosition; }
    void SetFinalBlock(int finalBlock) { currentPosition = finalBlock; }
    const std::string& GetCurrentPlayerName() const { return playerName; }
    void SetCurrentPlayerName(const std::string& pname) { playerName = pname; }
    engine::Vec3 GetInial() const { return inialScale; }
    void SetSprite(const std::string& sp) { currPlayerSprite = sp; }

    const char* TypeName() const override { return "PlayerScript"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace SNLMain
