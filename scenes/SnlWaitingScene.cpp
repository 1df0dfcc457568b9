// "Snl_GameWaiting": the Snakes and Ladders waiting room, entered once a room is joined.
//
// Object names (scripts and tests read these):
//   Canvas
//     Title
//     RandomTable                 panel of a random table: Slot0 (the player) .. Slot3, Searching
//     PrivateRoom                 panel of a private room
//       CodeCaption, RoomId       the room code to give a friend
//       p1, p1Name                the room's creator
//       p2, p2Name                the other player ("busy" while searching)
//       Play                      the creator's start (hidden on the other device)
//       Share, ShareNotice        the invitation
//     Back                        leaves the room, back to "MenuScene"
//   WaitingRoom                   the MultiplayerRoomWaiting component
//   GameSelection                 the offline selection the computer-player road fills in
#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlScenes.h"
#include "snl/GameSelection.h"

namespace scenes {

namespace {

constexpr int kAvatars = 16;
const engine::Color kInk = engine::Color::Rgb(40, 44, 70);

// An avatar slot that pops when "Founded" is triggered.
engine::Object* MakeSlot(engine::Object* parent, const std::string& name, engine::Vec2 offset, float size,
                         const std::string& sprite) {
    engine::Object* slot = MakePanel(parent, name, {0.5f, 0.5f}, offset, {size, size}, {sprite, {}});
    slot->Get<engine::Image>()->raycastTarget = false;
    auto* animator = slot->Add<engine::Animator>();
    animator->AddState("Waiting", 1, true).apply = [](engine::Object& o, float) { o.localScale = {1, 1, 1}; };
    animator->AddState("Found", 0.45).apply = [](engine::Object& o, float t) {
        float s = 1 + 0.25f * (t < 0.5f ? t * 2 : (1 - t) * 2);
        o.localScale = {s, s, 1};
    };
    animator->AddTriggerTransition("", "Founded", "Found");
    return slot;
}

}  // namespace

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
    for (int i = 0; i < kAvatars; ++i) {
        room->allavtar.push_back("avatar_" + std::to_string(i));
    }
    // The computer-player road starts the game of one device as its selection screen would.
    auto* selection = e.CreateObject("GameSelection")->Add<SNLMain::GameSelection>();
    room->selectComputerGame = [selection](const std::string& game) {
        selection->SelectGame(game);
        selection->SelectAI(true);
    };

    engine::Object* random =
        MakePanel(canvas, "RandomTable", {0.5f, 0.5f}, {0, 0}, {960, 1000}, {"panel", {1, 1, 1, 0.95f}});
    MakeText(random, "Searching", "Looking for players...", {0.5f, 0.5f}, {0, 400}, {900, 90}, 56, kInk,
             true);
    const engine::Vec2 at[4] = {{-220, 120}, {220, 120}, {-220, -260}, {220, -260}};
    for (int i = 0; i < 4; ++i) {
        room->selectedMode.push_back(
            MakeSlot(random, "Slot" + std::to_string(i), at[i], 300, i == 0 ? "avatar_0" : "busy"));
    }

    engine::Object* priv =
        MakePanel(canvas, "PrivateRoom", {0.5f, 0.5f}, {0, 0}, {960, 1100}, {"panel", {1, 1, 1, 0.95f}});
    MakeText(priv, "CodeCaption", "Room code", {0.5f, 0.5f}, {0, 470}, {800, 70}, 46,
             engine::Color::Rgb(70, 74, 100));
    MakeText(priv, "RoomId", "", {0.5f, 0.5f}, {0, 370}, {800, 130}, 110, engine::Color::Rgb(200, 140, 20),
             true);
    MakeSlot(priv, "p1", {-220, 110}, 280, "avatar_0");
    MakeSlot(priv, "p2", {220, 110}, 280, "busy");
    MakeText(priv, "VS", "vs", {0.5f, 0.5f}, {0, 110}, {140, 90}, 60, kInk, true);
    room->p1Name = MakeText(priv, "p1Name", "", {0.5f, 0.5f}, {-220, -65}, {420, 70}, 44, kInk, true);
    room->p2Name = MakeText(priv, "p2Name", "", {0.5f, 0.5f}, {220, -65}, {420, 70}, 44, kInk, true);
    MakeButton(priv, "Play", "Play", {0.5f, 0.5f}, {0, -200}, {560, 130}, [room] { room->StartGame(); },
               "StartGame", {"button_green", {}});
    MakeButton(
        priv, "Share", "Invite a friend", {0.5f, 0.5f}, {0, -345}, {560, 110}, [room] { room->ShareClick(); },
        "ShareClick");
    room->shareNotice = MakeText(priv, "ShareNotice", "", {0.5f, 0.5f}, {0, -475}, {920, 130}, 30,
                                 engine::Color::Rgb(70, 74, 100));
    room->selectMode = {random, priv};
    // The waiting room shows the panel of its table when it starts.
    random->SetActive(false);
    priv->SetActive(false);

    MakeButton(canvas, "Back", "Leave", {0.5f, 0}, {0, 220}, {420, 130}, [room] { room->LeaveGame(); },
               "LeaveGame", {"button_red", {}});
}

}  // namespace scenes
