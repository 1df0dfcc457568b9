/*
 * Moves a token from one end of a snake or ladder to the other. A ladder hands over to a tween
 * whose callback sets the token's new position; a snake hides the token and hands over to its
 * animation. In between, player holds the token being carried, and the finishing methods do
 * nothing while it is null. Each finishing method clears it, and on the turn holder's device this
 * happens before the turn passes on.
 */
#include "online_snl/MultiplayerSnl_Controller.h"

#include <nlohmann/json.hpp>

#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiPlayer_PlayerMovement.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"

namespace SNLMain {

MultiplayerSnl_Controller::MultiplayerSnl_Controller() {
    RegisterMethod("AfterEating", [this] { AfterEating(); });
    RegisterMethod("AfterEatingClient", [this] { AfterEatingClient(); });
}

const std::string& MultiplayerSnl_Controller::GetBlockName() const {
    return object().tag;
}

void MultiplayerSnl_Controller::OnCreate() {
    // A snake swallows by its animation, whose end lets the token out again; a ladder has none.
    animator = GetBlockName() == "Snake" ? engine::Wiring::Get<engine::Animator>(object()) : nullptr;
    // Turns block numbers counted from 1 into indices of the manager's block list: block 25
    // becomes 24. An end left at 0 becomes -1, which the range checks reject.
    startPos -= 1;
    EndPos -= 1;
}

// Expects the caller to have checked the manager, the token and EndPos. The token's scale is
// remembered here and put back when the climb ends.
void MultiplayerSnl_Controller::Climb(MultiPlayer_PlayerMovement* token, bool turnHolder) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    player = token;
    inialScale = token->object().localScale;
    gm->PlayClip(gm->LadderSound);
    engine().tweens().Move(&token->object(), gm->peces[EndPos]->position(), kClimbSeconds,
                           [this, turnHolder] { turnHolder ? SetBlock() : SetBlockClient(); });
}

void MultiplayerSnl_Controller::Ladder(MultiPlayer_PlayerMovement* token, int a) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || !token || EndPos < 0 || EndPos > gm->LastIndex()) {
        return;
    }
    // Sent only after the checks have passed and just before the climb, so both screens climb at
    // about the same time. The owner's actor number less one names the token: actor 2 is sent as
    // 1.
    gm->Tell(LadderClimb{token->View()->OwnerActorNr() - 1, a});
    Climb(token, true);
}

void MultiplayerSnl_Controller::SetBlock() {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    MultiPlayer_PlayerMovement* token = player;
    if (!gm || !token) {
        return;
    }
    // The position is final and the ladder free again before ChangeTurn runs, so the next turn
    // starts from the end block.
    token->CurrentPos = EndPos;
    token->object().localScale = inialScale;
    player = nullptr;
    gm->ChangeTurn();
}

void MultiplayerSnl_Controller::LadderClient(MultiPlayer_PlayerMovement* token) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || !token || EndPos < 0 || EndPos > gm->LastIndex()) {
        return;
    }
    Climb(token, false);
}

void MultiplayerSnl_Controller::SetBlockClient() {
    if (!player) {
        return;
    }
    player->CurrentPos = EndPos;
    player->object().localScale = inialScale;
    player = nullptr;
}

void MultiplayerSnl_Controller::BeforeSnake(MultiPlayer_PlayerMovement* token) {
    Swallow(token, "eating", &MultiplayerSnl_Controller::AfterEating);
}

// The trigger and `after` must belong together: with an animator the trigger leads to the
// finishing method, without one `after` is called directly. The token is stored first because that
// direct call needs it at once.
void MultiplayerSnl_Controller::Swallow(MultiPlayer_PlayerMovement* token, const char* trigger,
                                        void (MultiplayerSnl_Controller::*after)()) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || !token) {
        return;
    }
    player = token;
    token->object().SetActive(false);
    gm->PlayClip(gm->snakeSound);
    if (animator) {
        animator->SetTrigger(trigger);
    } else {
        (this->*after)();  // no animation to wait for
    }
}

// Leaves player set on success, so the caller has to clear it.
bool MultiplayerSnl_Controller::PutDown() {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || !player || EndPos < 0 || EndPos > gm->LastIndex()) {
        return false;
    }
    if (animator) {
        animator->SetTrigger("idle");
    }
    player->object().SetActive(true);
    player->object().SetPosition(gm->peces[EndPos]->position());
    player->CurrentPos = EndPos;
    return true;
}

void MultiplayerSnl_Controller::AfterEating() {
    if (!PutDown()) {
        return;  // the animation also ends when nobody is being swallowed
    }
    player = nullptr;
    // Instance needs no check here, because PutDown returns true only when it is set.
    MultiPlayerGameManager::Instance->ChangeSnakeTurn();
}

void MultiplayerSnl_Controller::BeforeSnakeClient(MultiPlayer_PlayerMovement* token) {
    Swallow(token, "eatingClient", &MultiplayerSnl_Controller::AfterEatingClient);
}

void MultiplayerSnl_Controller::AfterEatingClient() {
    if (PutDown()) {
        player = nullptr;
    }
}

void MultiplayerSnl_Controller::DumpFields(nlohmann::json& out) const {
    out["tag"] = object().tag;
    // Both ends are written as indices, one less than the scene's block numbers once OnCreate has
    // run.
    out["startPos"] = startPos;
    out["EndPos"] = EndPos;
    out["carrying"] = player ? player->object().name() : "";
}

}  // namespace SNLMain
