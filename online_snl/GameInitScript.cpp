/*
 * Announces the start of the game to the room, from the owner's device only.
 */
#include "online_snl/GameInitScript.h"

#include "online_snl/SnlRoomEvents.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"

void GameInitScript::OnCreate() {
    if (ShellState::Instance().roomOwner) {
        SNLMain::Send(room::Client(), SNLMain::GameStart{});
    }
}
