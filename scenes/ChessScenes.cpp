// The scenes of chess.
#include "scenes/AllScenes.h"

namespace scenes {

void RegisterChessScenes() {}

}  // namespace scenes
