/*
 * Lays out the tokens that share a block: two stand apart and shrunk, one gets full size, and any
 * other number changes nothing. Positions are worked out afresh from each token's block index, so
 * earlier sideways shifts do not add up.
 */
#include "snl/PlayerScaleController.h"

#include "platform/engine/Object.h"
#include "snl/GameManager.h"
#include "snl/PlayerScript.h"

namespace SNLMain {

namespace {

engine::Vec3 BlockOf(const GameManager& gm, const engine::Object& token) {
    const PlayerScript* script = token.Get<PlayerScript>();
    int index = script ? script->currentPosition : 0;
    // An index outside the board leaves the token where it stands.
    if (index < 0 || index >= static_cast<int>(gm.blocks.size())) {
        return token.position();
    }
    return gm.blocks[index].BlockPos();
}

void PutEveryTokenOnItsBlock(const GameManager& gm) {
    for (engine::Object* token : gm.playersObject) {
        token->SetPosition(BlockOf(gm, *token));
    }
}

}  // namespace

void PlayerScaleController::CheckPlayerScale(int lastPosion) {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    std::vector<engine::Object*> onBlock;
    for (size_t i = 0; i < gm->player.size(); ++i) {
        if (gm->player[i]->currentPosition == lastPosion) {
            // The two seat lists run in parallel: entry i of each belongs to the same seat.
            onBlock.push_back(gm->playersObject[i]);
        }
    }
    ChangeScale(onBlock);
}

void PlayerScaleController::ChangeScale(const std::vector<engine::Object*>& samePlayerPos) {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    if (samePlayerPos.size() == 2) {
        // Must come before the shifts below, since it puts these two tokens back on the block's
        // centre as well.
        PutEveryTokenOnItsBlock(*gm);
        for (size_t k = 0; k < 2; ++k) {
            engine::Object* token = samePlayerPos[k];
            engine::Vec3 at = BlockOf(*gm, *token);
            at.x += k == 0 ? -kSharedOffset : kSharedOffset;
            token->localScale = kSharedScale;
            token->SetPosition(at);
        }
    } else if (samePlayerPos.size() == 1) {
        if (!gm->player.empty()) {
            samePlayerPos[0]->localScale = gm->player[0]->GetInial();
        }
        PutEveryTokenOnItsBlock(*gm);
    }
}

}  // namespace SNLMain
