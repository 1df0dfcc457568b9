#include "snl/PlayerScript.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"
#include "rules/snl/Movement.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/GameMode.h"
#include "snl/PlayerScaleController.h"
#include "snl/SNLController.h"

namespace SNLMain {

namespace {
constexpr double kStepSeconds = 0.4;
}

PlayerScript::PlayerScript() {
    RegisterMethod("WaitForNextTurnTime", [this] { StartRoutine(WaitForNextTurnTime()); });
}

void PlayerScript::OnCreate() {
    counterScaleCall = 0;
    currentPosition = 0;
    // Kept so that a token shrunk on a shared block can get its own size back.
    inialScale = object().localScale;
    animator = engine::Wiring::Get<engine::Animator>(object());
}

void PlayerScript::OnStart() {
    GameManager* gm = GameManager::Running();
    if (gm && currentPosition >= 0 && currentPosition < static_cast<int>(gm->blocks.size())) {
        engine().tweens().Move(&object(), gm->blocks[currentPosition].BlockPos(), kStepSeconds);
    }
}

void PlayerScript::CalculateMovePlayer(int finalPosition) {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    const bool master = CurrentGameMode() == handover::GameMode::Master;
    const Walk walk = PlanWalk(currentPosition, finalPosition, master, gm->LastIndex());
    if (walk.use == Walk::Use::NoMove) {
        StartRoutine(WaitForNextTurnTime());
        return;
    }
    object().localScale = inialScale;
    CheckRemanigPosition(walk.target);
}

// With 100 blocks the last index is 99, so from 97 a 2 lands on the finish and a 3 moves nothing.
void PlayerScript::CheckRemanigPosition(int getFinalPos) {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    // No bounce back from the finish: a roll that would pass it is lost.
    if (getFinalPos > gm->LastIndex()) {
        StartRoutine(WaitForNextTurnTime());
    } else {
        MovePlayer(getFinalPos);
    }
}

engine::Routine PlayerScript::WaitForNextTurnTime() {
    co_await engine::WaitForSeconds(0.75);
    // Looked up after the wait, because the game may have been left during it.
    if (GameManager* gm = GameManager::Running()) {
        gm->CheckScaleManager();
        gm->SwapSnackBiteTurnOrFirstTime();
    }
}

void PlayerScript::MovePlayer(int finalPosition) {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    // A walk from 5 to 8 tweens to 6, 7 and 8; the call after the third tween finds the position
    // equal to the target and goes on to the arrival code below.
    if (currentPosition < finalPosition) {
        if (animator) {
            animator->SetTrigger("move");
        }
        // Advanced before the tween starts, so during a step the position already names the block
        // being walked to.
        currentPosition += 1;
        if (gm->audio) {
            gm->audio->clip = gm->playerMoveSound;
            gm->audio->Play();
        }
        engine().tweens().Move(&object(), gm->blocks[currentPosition].BlockPos(), kStepSeconds,
                               [this, finalPosition] { NewPosition(finalPosition); });
        return;
    }

    if (animator) {
        animator->SetTrigger("idle");
    }
    if (!gm->isSnl()) {
        if (currentPosition + 1 == static_cast<int>(gm->allBlocks.size())) {
            handover::SnlResult& result = GameManager::Result();
            result.winnerPlayer.push_back(object().name());
            result.winnerSprite.push_back(currPlayerSprite);
            // With selectedGame at 4, the third token to finish loads the victory scene, and the
            // last one need not arrive.
            if (result.selectedGame == static_cast<int>(result.winnerPlayer.size()) + 1) {
                engine().LoadScene("scene_Victory");
            }
        } else {
            gm->CheckScaleManager();
        }
        if (DiceAnimatorController* die = gm->CurrentDice()) {
            die->ChangeToIdle();
        }
        gm->CheckSixCounter();
        // Asked for again because the six check may have moved the turn to another seat's die.
        if (DiceAnimatorController* die = gm->CurrentDice()) {
            die->ChangeToIdle();
        }
        counterScaleCall = 0;
        return;
    }

    // Every board piece that starts here carries the token, by the kind of the first one.
    std::string kind = gm->WhichSnl();
    // The loop runs over a copy, so it stays valid even if a carried token's turn leads to a
    // change in the controller's list.
    std::vector<SNLController*> pieces = gm->sNLControllers;
    for (SNLController* piece : pieces) {
        if (piece->startPos != currentPosition) {
            continue;
        }
        if (kind == "Ladder") {
            piece->Ladder(this);
        } else if (kind == "Snake") {
            piece->BeforeSnackEating(this);
        }
    }
}

void PlayerScript::NewPosition(int FinalPos) {
    // While the counter is 0, a finished step reports the block just left: after 5 to 6 it checks
    // 5, so a token left alone there grows back. Later steps only pass over blocks and skip this.
    if (counterScaleCall == 0) {
        if (GameManager* gm = GameManager::Running(); gm && gm->scaleController) {
            gm->scaleController->CheckPlayerScale(currentPosition - 1);
        }
        counterScaleCall = 1;
    }
    MovePlayer(FinalPos);
}

void PlayerScript::DumpFields(nlohmann::json& out) const {
    out["currentPosition"] = currentPosition;
    out["playerName"] = playerName;
    out["missedCount"] = missedCount;
    out["counterScaleCall"] = counterScaleCall;
    out["currPlayerSprite"] = currPlayerSprite;
}

}  // namespace SNLMain
