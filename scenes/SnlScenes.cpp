// The scenes of Snakes and Ladders.
#include "scenes/SnlScenes.h"

#include "platform/engine/Engine.h"
#include "scenes/AllScenes.h"

namespace scenes {

// Ties each scene name to its builder. LoadScene calls use these exact strings, differing capitals
// included, so a renamed scene must be changed at its callers too.
void RegisterSnlScenes() {
    engine::Engine::RegisterScene("Scene_GamePlay_AI", BuildSnlGameScene);
    engine::Engine::RegisterScene("scene_Victory", BuildSnlVictoryScene);
    engine::Engine::RegisterScene("Scene_HomeScreen", BuildSnlHomeScreen);
    engine::Engine::RegisterScene("Snl_GamePlay", BuildSnlOnlineGameScene);
    engine::Engine::RegisterScene("Snl_GameWaiting", BuildSnlWaitingScene);
}

}  // namespace scenes
