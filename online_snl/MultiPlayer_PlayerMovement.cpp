#include "online_snl/MultiPlayer_PlayerMovement.h"

#include <nlohmann/json.hpp>

#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiplayerSnl_Controller.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"
#include "rules/snl/Movement.h"

namespace SNLMain {

// Defined here, where NetworkView is a complete type, because the header only forward-declares
// what view_ owns.
MultiPlayer_PlayerMovement::MultiPlayer_PlayerMovement() = default;
MultiPlayer_PlayerMovement::~MultiPlayer_PlayerMovement() = default;

void MultiPlayer_PlayerMovement::OnCreate() {
    view_ = std::make_unique<room::NetworkView>(viewId);
    animator = engine::Wiring::Get<engine::Animator>(object());
    CurrentPos = 0;
}

void MultiPlayer_PlayerMovement::CalCulateFinalPos(int diceNo) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm) {
        return;
    }
    // Online there is no Master mode: a six enters onto the first block, the finish is exact.
    const Walk walk = PlanWalk(CurrentPos, diceNo, false, gm->LastIndex());
    if (walk.use == Walk::Use::Walks) {
        MovePlayer(walk.target);
    } else {
        gm->ChangeTurn();
    }
}

void MultiPlayer_PlayerMovement::MovePlayer(int finalPos) {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    if (!gm || gm->Finished()) {
        return;
    }
    if (CurrentPos < finalPos) {
        // The index goes up before the tween starts, so it names the block being walked to. From 4
        // to 6 the calls set 5, then 6, and the third call handles the landing.
        CurrentPos += 1;
        gm->PlayClip(gm->playerMoveSounnd);
        if (animator) {
            animator->SetTrigger("move");
        }
        engine().tweens().Move(&object(), gm->peces[CurrentPos]->position(), kStepSeconds,
                               [this, finalPos] { NextMove(finalPos); });
        return;
    }
    // Only the landing block is tested; snakes and ladders passed on the way have no effect.
    if (!gm->isSnl()) {
        gm->ChangeTurn();  // which also finds a finish
        return;
    }
    const std::string kind = gm->WhichSnl();
    const std::vector<MultiplayerSnl_Controller*> pieces = gm->snl_Controller;
    for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
        if (pieces[k]->startPos != CurrentPos) {
            continue;
        }
        if (kind == "Ladder") {
            pieces[k]->Ladder(this, k);
        } else if (kind == "Snake") {
            gm->Tell(SnakeBite{view_->OwnerActorNr() - 1, k});
            pieces[k]->BeforeSnake(this);
        }
    }
}

void MultiPlayer_PlayerMovement::NextMove(int fP) {
    if (MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance) {
        // Sent before MovePlayer continues, so the other device hears of this step ahead of the
        // next step, bite or hand-over.
        gm->Tell(
            TokenStep{{object().position().x, object().position().y, object().position().z}, CurrentPos});
    }
    MovePlayer(fP);
}

void MultiPlayer_PlayerMovement::CheckRejoin() {
    MultiPlayerGameManager* gm = MultiPlayerGameManager::Instance;
    const std::string& name = MultiPlayerGameManager::RoomName;
    if (!gm || name.empty()) {
        return;
    }
    // Stays 0 when this token is not among the manager's movements, which ends the check below.
    int owner = 0;
    for (size_t seat = 0; seat < gm->movements.size(); ++seat) {
        if (gm->movements[seat] == this) {
            owner = gm->OwnerOf(static_cast<int>(seat));
        }
    }
    // Only the token of this device's player: the actor number it played as when the game began.
    if (owner == 0 || owner != gm->localActor()) {
        return;
    }
    room::RoomClient& rooms = room::Client();
    const room::RoomInfo* room = rooms.InRoom() ? rooms.CurrentRoom() : nullptr;
    const room::Player* me = room ? room->FindPlayer(owner) : nullptr;
    // A player missing from the room or marked inactive goes on to the rejoin.
    if (me && !me->isInactive) {
        return;
    }
    // A rejoin starts only from a resting state; in others a connection or room change is still
    // under way.
    const room::ClientState state = rooms.State();
    if (state != room::ClientState::Disconnected && state != room::ClientState::Connected &&
        state != room::ClientState::InLobby) {
        return;  // on its way already
    }
    engine::Log::Info("Taking the place in room " + name + " back");
    rooms.RejoinRoom(name);
}

void MultiPlayer_PlayerMovement::DumpFields(nlohmann::json& out) const {
    out["CurrentPos"] = CurrentPos;
    out["missedCount"] = missedCount;
    out["sprite"] = sprite;
    out["owner"] = view_ ? view_->OwnerActorNr() : 0;
}

}  // namespace SNLMain
