/*
 * Sets the tiles' pictures once, at start, from the running game's tile list.
 */
#include "snl/PeaceColorController.h"

#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Wiring.h"
#include "snl/GameManager.h"

namespace SNLMain {

void PeaceColorController::OnStart() {
    GameManager* gm = GameManager::Running();
    if (!gm) {
        return;
    }
    // The index comes from allBlocks but is used on allPeaces, so both lists must keep the same
    // order.
    const size_t finish = gm->allBlocks.empty() ? 0 : gm->allBlocks.size() - 1;
    for (size_t i = 0; i < gm->allPeaces.size(); ++i) {
        if (auto* renderer = engine::Wiring::Get<engine::SpriteRenderer>(*gm->allPeaces[i])) {
            renderer->sprite = i == finish ? finalSprite : defaultSprite;
        }
    }
}

}  // namespace SNLMain
