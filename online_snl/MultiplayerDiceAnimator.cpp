#include "online_snl/MultiplayerDiceAnimator.h"

#include <nlohmann/json.hpp>

#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiPlayer_PlayerMovement.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"
#include "rules/snl/DiceTables.h"
#include "rules/snl/Turns.h"
#include "snl/SnlMissedTimer.h"

namespace SNLMain {

MultiplayerDiceAnimator::MultiplayerDiceAnimator() {
    // The countdown is scheduled and cancelled under this exact string, so a rename must also
    // reach StartInvoke, CancleInvoke and DumpFields.
    RegisterMethod("AfterCountdownOver", [this] { AfterCountdownOver(); });
    RegisterMethod("GetDiceNo", [this] { GetDiceNo(); });
    RegisterMethod("GetClientDiceNo", [this] { GetClientDiceNo(); });
}

MultiplayerDiceAnimator::~MultiplayerDiceAnimator() = default;

std::vector<int32_t> MultiplayerDiceAnimator::MakeNo() {
    return OnlineEnteredTable().faces;
}

std::vector<int32_t> MultiplayerDiceAnimator::MakeSixChance() {
    return OnlineStartTable().faces;
}

void MultiplayerDiceAnimator::OnCreate() {
    view_ = std::make_unique<room::NetworkView>(viewId);
    pv = view_.get();
    click = engine::Wiring::Get<engine::Button>(object());
    animator = engine::Wiring::Get<engine::Animator>(object());
    engine::Wiring::Require(*this, diceImg, "diceImg");
    engine::Wiring::Require(*this, timerImg, "timerImg");
    No = MakeNo();
    sixChance = MakeSixChance();
}

void MultiplayerDiceAnimator::OnStart() {
    if (animator) {
        animator->SetTrigger("Idle");
    }
}

// The lookup is cached after the first success; the result can still be null, so callers test it.
SnlMissedTimer* MultiplayerDiceAnimator::Ring() {
    if (!ring_ && timerImg) {
        ring_ = engine::Wiring::Get<SnlMissedTimer>(*timerImg);
    }
    return ring_;
}

// The ring is paused and refilled before it is hidden, so it does not keep a half-empty picture
// for the next turn.
void MultiplayerDiceAnimator::StopRing() {
    if (SnlMissedTimer* ring = Ring()) {
        ring->pause = true;
        if (ring->timeImg) {
            ring->timeImg->fillAmount = 1;
        }
    }
    if (timerImg) {
        timerImg->SetActive(false);
    }
}

// Resets the die for the turn that now begins. The button becomes tappable in just one case, when
// this device owns the die and its seat is on turn; another player's die merely has its highlight
// follow the turn.
void MultiplayerDiceAnimator::CheckPlayerId(int currentPlayer) {
    if (animator) {
        animator->SetInteger("diceNo", 0);
        animator->SetTrigger("Idle");
    }
    const int owner = Owner();
    const bool ownersTurn = owner == currentPlayer;
    if (owner == room::Client().LocalPlayer().actorNumber) {
        if (ownersTurn) {
            if (diceImg) {
                diceImg->SetActive(true);
            }
            StartInvoke();
            if (click) {
                click->interactable = true;
            }
        } else {
            if (click) {
                click->interactable = false;
            }
            if (diceImg) {
                diceImg->SetActive(false);
            }
        }
        return;
    }
    if (diceImg) {
        diceImg->SetActive(ownersTurn);
    }
    if (click) {
        click->interactable = false;
    }
}

// An owner number of 0 means that none is known yet. The fallback finds this die's seat by its
// position in the manager's list, and 0 comes back if that fails too.
int MultiplayerDiceAnimator::Owner() const {
    if (const int owner = pv->OwnerActorNr(); owner != 0) {
        return owner;
    }
    // The room has not told this device of the transfer yet: the seating rule names the owner.
    if (MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance) {
        for (size_t seat = 0; seat < gm->playerDiceAnimator.size(); ++seat) {
            if (gm->playerDiceAnimator[seat] == this) {
                return gm->OwnerOf(static_cast<int>(seat));
            }
        }
    }
    return 0;
}

void MultiplayerDiceAnimator::StartInvoke() {
    if (timerImg) {
        timerImg->SetActive(true);
    }
    if (SnlMissedTimer* ring = Ring()) {
        ring->RestartTime();
    }
    // Cancelling first leaves a single countdown pending when this is called twice; otherwise the
    // older one would fire early.
    CancelInvoke("AfterCountdownOver");
    Invoke("AfterCountdownOver", kCountdownSeconds);
}

void MultiplayerDiceAnimator::CancleInvoke() {
    CancelInvoke("AfterCountdownOver");
}

void MultiplayerDiceAnimator::RollAni() {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || gm->Finished() || (click && !click->interactable)) {
        return;  // a second tap of the same roll, or not this device's turn
    }
    if (MultiPlayerGameManager::diceCommitment.empty()) {
        engine::Log::Info("Online game: waiting for the server to open the match before rolling");
        return;
    }
    if (click) {
        click->interactable = false;
    }
    CancleInvoke();
    // The server draws the roll from its committed seed and tells both devices (event 7).
    gm->Tell(RollRequest{});
}

void MultiplayerDiceAnimator::SetDiceNo(int no) {
    DiceNo = no;
    StopRing();
    if (MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance) {
        gm->PlayClip(gm->DiceSound);
    }
    if (animator) {
        animator->SetInteger("diceNo", 0);  // the face comes at the end of the roll
        animator->SetTrigger("RollMultiplayer");
    }
}

// Second half of the own roll, reached by its registered name: it puts the kept value on the die
// and starts the delayed walk.
void MultiplayerDiceAnimator::GetDiceNo() {
    if (animator) {
        animator->SetInteger("diceNo", DiceNo);
    }
    StartRoutine(WalkAfterRoll());
}

engine::Routine MultiplayerDiceAnimator::WalkAfterRoll() {
    co_await engine::WaitForSeconds(kWalkDelaySeconds);
    // The manager is looked up after the wait, not before it, since it may have gone in that
    // second.
    if (MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance) {
        gm->StartPlayer(DiceNo);
    }
}

// Keeps the value for GetClientDiceNo. No ring is stopped and no walk is started from here.
void MultiplayerDiceAnimator::SetDiceNoClient(int no) {
    DiceNo = no;
    if (MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance) {
        gm->PlayClip(gm->DiceSound);
    }
    if (animator) {
        animator->SetInteger("diceNo", 0);
        animator->SetTrigger("RollMultiplayerClient");
    }
}

void MultiplayerDiceAnimator::GetClientDiceNo() {
    if (animator) {
        animator->SetInteger("diceNo", DiceNo);
    }
}

void MultiplayerDiceAnimator::AfterCountdownOver() {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || gm->Finished()) {
        return;
    }
    if (click) {
        click->interactable = false;
    }
    StopRing();
    if (MultiPlayerGameManager::diceCommitment.empty()) {
        // The server has not opened the match yet (the other device is still loading): no turn can be missed,
        // and a hand-over now would be one the server never saw.
        StartInvoke();
        if (click) {
            click->interactable = true;
        }
        return;
    }
    MultiPlayer_PlayerMovement* token = gm->movements[gm->currentPlayer];
    if (TimeoutForfeits(token->missedCount)) {
        engine::Log::Info("Fifth missed turn: leaving the online game");
        gm->ExitYes();
        return;
    }
    token->missedCount += 1;
    gm->ChangeTurn();
}

void MultiplayerDiceAnimator::DumpFields(nlohmann::json& out) const {
    out["DiceNo"] = DiceNo;
    out["viewId"] = viewId;
    // Owner needs pv, which is null until OnCreate has run.
    out["owner"] = pv ? Owner() : 0;
    out["interactable"] = click && click->interactable;
    out["highlighted"] = diceImg && diceImg->activeSelf();
    out["countdownPending"] = IsInvoking("AfterCountdownOver");
}

}  // namespace SNLMain
