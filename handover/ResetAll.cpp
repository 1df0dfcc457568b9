/*
 * Returns the inline static members through which scenes pass data to one another to their
 * starting state, one assignment at a time: optionals lose their record, lists and strings become
 * empty, numbers go to zero and the flag to false.
 */
#include "handover/ResetAll.h"

#include "handover/ChessRoom.h"
#include "handover/OnlineSelection.h"
#include "handover/SnlResult.h"
#include "handover/SnlRoom.h"
#include "handover/SnlSelection.h"

namespace handover {

// Works field by field, so a static that is not named here keeps its value across a call.
void ResetAll() {
    SnlSelectionHandOver::gameSelection.reset();
    SnlSelectionHandOver::selectedColor.clear();

    SnlRoomHandOver::Instance.reset();
    SnlRoomHandOver::isAi = false;
    SnlRoomHandOver::selectAiSprite.clear();
    SnlRoomHandOver::playerSprite.clear();
    SnlRoomHandOver::currentBoardSelected = 0;
    SnlRoomHandOver::currentPatternSelected = 0;

    ChessRoomHandOver::Instance.reset();
    ChessRoomHandOver::playerSprite.clear();
    ChessRoomHandOver::player1.clear();
    ChessRoomHandOver::player2.clear();
    ChessRoomHandOver::selectAiSprite.clear();
    ChessRoomHandOver::ainame.clear();

    SnlResultHandOver::Instance.reset();

    OnlineSelectionHandOver::gameSelectedName.clear();
}

}  // namespace handover
