// "Snl_GameWaiting": the Snakes and Ladders waiting room, entered once a room is joined.
//
// Object names (scripts and tests read these):
//   Canvas
//     Title
//     RandomTable, PrivateRoom    the waiting panels (scenes/WaitingRoomParts.h); Play is the creator's start
//     Back                        leaves the room, back to "MenuScene"
//   WaitingRoom                   the MultiplayerRoomWaiting component, with the room listener beside it
#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/online/RoomListenerComponent.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlScenes.h"
#include "scenes/WaitingRoomParts.h"

namespace scenes {

void BuildSnlWaitingScene(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    MakeText(canvas, "Title", "Snakes & Ladders", {0.5f, 1}, {0, -220}, {1000, 140}, 96, {1, 0.95f, 0.8f, 1},
             true);

    engine::Object* roomObject = e.CreateObject("WaitingRoom");
    auto* room = roomObject->Add<MultiplayerRoomWaiting>();
    room->listener = roomObject->Add<online::RoomListenerComponent>();
    room->allavtar = AllAvatars();
    WaitingPanels panels = MakeWaitingPanels(
        canvas, 4, [room] { room->StartGame(); }, [room] { room->ShareClick(); });
    room->selectedMode = panels.slots;
    room->selectMode = {panels.random, panels.privateRoom};
    room->p1Name = panels.p1Name;
    room->p2Name = panels.p2Name;
    room->shareNotice = panels.shareNotice;
    room->stakeText =
        MakeText(canvas, "Stake", "", {0.5f, 1}, {0, -350}, {1000, 70}, 52, {1, 0.9f, 0.55f, 1}, true);

    MakeButton(canvas, "Back", "Leave", {0.5f, 0}, {0, 220}, {420, 130}, [room] { room->LeaveGame(); },
               "LeaveGame", {"button_red", {}});
}

}  // namespace scenes
