#include "online_chess/MultiplayerRoomWatingChess.h"

namespace MultiPlayerChess {

void MultiplayerRoomWatingChess::ResetHandOver() {
    Instance.reset();
    playerSprite.clear();
    player1.clear();
    player2.clear();
    selectAiSprite.clear();
    ainame.clear();
}

}  // namespace MultiPlayerChess
