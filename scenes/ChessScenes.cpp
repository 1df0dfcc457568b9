// The scenes of chess.
#include "platform/engine/Engine.h"
#include "scenes/AllScenes.h"
#include "scenes/ChessSceneParts.h"

namespace scenes {

void RegisterChessScenes() {
    // The home screen loads the game as "GamePlay", the older menu as "GAMEPLAY": one scene.
    engine::Engine::RegisterScene("GamePlay", BuildChessGamePlay);
    engine::Engine::RegisterScene("GAMEPLAY", BuildChessGamePlay);
    engine::Engine::RegisterScene("HomeScreen", BuildChessHomeScreen);
    engine::Engine::RegisterScene("OPTIONS", BuildChessOptions);
    engine::Engine::RegisterScene("GAMEMANAGER", BuildChessMenu);
    engine::Engine::RegisterScene("Chess_GP_Multiplayer", BuildChessMultiplayer);
}

}  // namespace scenes
