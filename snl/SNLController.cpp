#include "snl/SNLController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"
#include "snl/GameManager.h"
#include "snl/GameMode.h"
#include "snl/PlayerScript.h"

namespace SNLMain {

namespace {

void PlayClip(GameManager* gm, const std::string& clip) {
    if (gm && gm->audio) {
        gm->audio->clip = clip;
        gm->audio->Play();
    }
}

// Finishes the swallow of a snake that is not shown: its animation cannot run, so the game controller waits
// for it instead.
engine::Routine FinishHiddenEating(SNLController* snake, double seconds) {
    co_await engine::WaitForSeconds(seconds);
    snake->AfterEating();
}

}  // namespace

SNLController::SNLController() {
    RegisterMethod("AfterEating", [this] { AfterEating(); });
    RegisterMethod("SetBlock", [this] { SetBlock(); });
}

const std::string& SNLController::GetBlockName() const {
    return object().tag;
}

void SNLController::OnCreate() {
    if (CurrentGameMode() == handover::GameMode::Quick) {
        randomNo = {1, 1, 0, 1, 0, 1, 0};
        // Drawn below the table's length minus 1, so its last entry never comes up.
        int pick = engine::Random::Range(0, static_cast<int>(randomNo.size()) - 1);
        if (randomNo[pick] != 1) {
            object().SetActive(false);
        }
    }
    // A snake swallows by its animation, whose end lets the token out again; a ladder has none.
    animator = GetBlockName() == "Snake" ? engine::Wiring::Get<engine::Animator>(object()) : nullptr;
    startPos -= 1;
    EndPos -= 1;
}

void SNLController::Ladder(PlayerScript* token) {
    GameManager* gm = GameManager::Running();
    if (!gm || !token) {
        return;
    }
    player = token;
    PlayClip(gm, gm->ladder);
    engine().tweens().Move(&token->object(), gm->blocks[EndPos].BlockPos(), 1.0, [this] { SetBlock(); });
}

void SNLController::SetBlock() {
    GameManager* gm = GameManager::Running();
    if (!gm || !player) {
        return;
    }
    player->currentPosition = EndPos;
    // A six rolled before the climb still gives another roll.
    gm->CheckSixCounter();
    gm->CheckScaleManager();
    player = nullptr;
}

void SNLController::BeforeSnackEating(PlayerScript* token) {
    GameManager* gm = GameManager::Running();
    if (!gm || !token) {
        return;
    }
    player = token;
    token->object().SetActive(false);
    if (animator) {
        animator->SetTrigger("eating");
    }
    PlayClip(gm, gm->snakeBite);
    if (!object().activeInHierarchy()) {
        gm->StartRoutine(FinishHiddenEating(this, hiddenEatingSeconds));
    }
}

void SNLController::AfterEating() {
    GameManager* gm = GameManager::Running();
    if (!player) {
        return;  // the animation also ends when nobody is being swallowed (never, in play)
    }
    if (animator) {
        animator->SetTrigger("idle");
    }
    PlayerScript* token = player;
    token->object().SetActive(true);
    if (gm && EndPos >= 0 && EndPos < static_cast<int>(gm->blocks.size())) {
        token->object().SetPosition(gm->blocks[EndPos].BlockPos());
    }
    token->currentPosition = EndPos;
    if (gm) {
        // The turn passes, also after a six.
        gm->SwapSnackBiteTurnOrFirstTime();
        gm->CheckScaleManager();
    }
    player = nullptr;
}

void SNLController::DumpFields(nlohmann::json& out) const {
    out["tag"] = object().tag;
    out["startPos"] = startPos;
    out["EndPos"] = EndPos;
    out["carrying"] = player ? player->playerName : "";
}

}  // namespace SNLMain
