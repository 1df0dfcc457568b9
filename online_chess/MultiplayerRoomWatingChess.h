#pragma once

#include "handover/ChessRoom.h"

namespace MultiPlayerChess {

// What the chess waiting room hands to the game scenes: the statics `Instance`, `playerSprite`, `player1`,
// `player2`, `selectAiSprite` and `ainame` of handover::ChessRoomHandOver, which the offline chess game
// reads without this library. Until a waiting room has run, Instance is empty and the lists and names hold
// their initial (empty) values.
class MultiplayerRoomWatingChess : public handover::ChessRoomHandOver {};

}  // namespace MultiPlayerChess
