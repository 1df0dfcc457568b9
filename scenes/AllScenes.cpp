/*
 * Registers the menu scene directly and leaves the others to one function per subsystem.
 */
#include "scenes/AllScenes.h"

#include "platform/engine/Engine.h"

namespace scenes {

void RegisterAllScenes() {
    engine::Engine::RegisterScene("MenuScene", BuildMenuScene);
    RegisterShellScenes();
    RegisterPlayerServiceScenes();
    RegisterSnlScenes();
    RegisterChessScenes();
}

}  // namespace scenes
