#include "snl/DiceAnimatorController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "rules/snl/DiceTables.h"
#include "rules/snl/Turns.h"
#include "snl/GameManager.h"
#include "snl/PlayerScript.h"
#include "snl/SnlMissedTimer.h"

namespace SNLMain {

DiceAnimatorController::DiceAnimatorController() {
    RegisterMethod("RollDice", [this] { RollDice(); });
    RegisterMethod("AfterCountdownOver", [this] { AfterCountdownOver(); });
    RegisterMethod("StartRollDice", [this] { StartRollDice(); });
}

std::vector<int32_t> DiceAnimatorController::MakeDiceArray() {
    return OfflineEnteredTable().faces;
}

std::vector<int32_t> DiceAnimatorController::MakeSixArray() {
    return OfflineStartTable().faces;
}

void DiceAnimatorController::OnCreate() {
    anim = engine::Wiring::Get<engine::Animator>(object());
    engine::Wiring::Require(*this, timer, "timer");
}

SnlMissedTimer* DiceAnimatorController::Ring() {
    if (!ring_ && timer) {
        ring_ = engine::Wiring::Get<SnlMissedTimer>(*timer);
    }
    return ring_;
}

void DiceAnimatorController::OnStart() {
    SixArray = MakeSixArray();
    DiceArray = MakeDiceArray();
    if (anim) {
        anim->SetTrigger("Idle");
    }
}

// The ring and the delayed call start together, so the picture matches the time left.
void DiceAnimatorController::StartInvoke() {
    if (SnlMissedTimer* ring = Ring()) {
        ring->RestartTime();
    }
    Invoke("AfterCountdownOver", countdownSeconds);
}

void DiceAnimatorController::StopTimer() {
    // Without this the countdown could still fire during the roll or the move and pass the turn
    // on.
    CancelInvoke("AfterCountdownOver");
    if (SnlMissedTimer* ring = Ring()) {
        ring->pause = true;
        if (ring->timeImg) {
            ring->timeImg->fillAmount = 1;
        }
    }
    if (timer) {
        timer->SetActive(false);
    }
}

void DiceAnimatorController::StartRollDice() {
    StopTimer();
    if (anim) {
        anim->SetTrigger("Roll");
    }
    if (GameManager* gm = GameManager::Running(); gm && gm->audio) {
        gm->audio->clip = gm->diceSound;
        gm->audio->Play();
    }
}

void DiceAnimatorController::RollDice() {
    GameManager* gm = GameManager::Running();
    PlayerScript* token = gm ? gm->CurrentToken() : nullptr;
    if (!token) {
        return;
    }
    bool onStart = token->currentPosition == 0;
    if (DiceArray.empty() || SixArray.empty()) {
        SixArray = MakeSixArray();
        DiceArray = MakeDiceArray();
    }
    const std::vector<int32_t>& table = onStart ? SixArray : DiceArray;
    // Drawn below the table's length minus 1: the last entry never comes up.
    DiceNo = table[engine::Random::Range(0, static_cast<int>(table.size()) - 1)];
    bool afterTwoSixes = RollAfterTwoSixes(gm->sixCounter);
    if (afterTwoSixes) {
        DiceNo = engine::Random::Range(1, 5);
    }
    if (rolled) {
        rolled(DiceNo, onStart, afterTwoSixes);
    }
    ++rolls;
    if (anim) {
        anim->SetInteger("diceNo", DiceNo);
    }
    gm->StartPlayerMove(DiceNo);
}

void DiceAnimatorController::ChangeToIdle() {
    if (anim) {
        // Clears the last value before the trigger, so the die doesn't go idle with an old number
        // still set.
        anim->SetInteger("diceNo", 0);
        anim->SetTrigger("Idle");
    }
}

// Grants a six without using the tables and without telling `rolled`. The countdown still has to
// stop first, as for a drawn roll.
void DiceAnimatorController::RewardAdRollDice() {
    StopTimer();
    DiceNo = 6;
    ++rolls;
    if (anim) {
        anim->SetInteger("diceNo", 6);
    }
    if (GameManager* gm = GameManager::Running()) {
        gm->StartPlayerMove(6);
    }
}

void DiceAnimatorController::AfterCountdownOver() {
    GameManager* gm = GameManager::Running();
    PlayerScript* token = gm ? gm->CurrentToken() : nullptr;
    if (!token) {
        return;
    }
    if (TimeoutForfeits(token->missedCount)) {
        gm->BackFromGamePlay();
        return;
    }
    token->missedCount += 1;
    gm->SwapSnackBiteTurnOrFirstTime();
}

void DiceAnimatorController::DumpFields(nlohmann::json& out) const {
    out["DiceNo"] = DiceNo;
    out["countdownPending"] = IsInvoking("AfterCountdownOver");
}

}  // namespace SNLMain
