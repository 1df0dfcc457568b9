// "Snl_GamePlay": Snakes and Ladders online between the two devices of a private room, on the board, pieces
// and art of the game on one device.
//
// Object names: the tokens "Blue" and "Red"; the dice "Canvas/BlueDice" and "Canvas/RedDice", each with the
// die itself at "Dice" (its highlight "Dice/Highlight", its countdown ring "Dice/Timer") and the seat's
// avatar at "AvatarFrame/Avatar"; "Canvas/ExitButton"; the exit panel "Canvas/ExitPanel" with "Yes" and "No";
// the line that tells the player of a lost connection, "Canvas/Status/Text".
#include <cmath>
#include <numbers>

#include "online_snl/AbsentPlayerWatch.h"
#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiPlayer_PlayerMovement.h"
#include "online_snl/MultiplayerDiceAnimator.h"
#include "online_snl/MultiplayerSnl_Controller.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "platform/online/RoomListenerComponent.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlBoardArt.h"
#include "scenes/SnlScenes.h"
#include "snl/CameraSizeHandler.h"
#include "snl/SnlMissedTimer.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

// One row describes everything that differs between the two seats, so MakeOnlineDie and
// MakeOnlineToken share the same code for both.
struct OnlineSeat {
    const char* token;
    const char* dice;
    const char* label;
    const char* tokenSprite;
    Color color;
    Vec2 anchor;
    Vec2 offset;
    // Multiplied by 215 in MakeOnlineDie. Seat 0 hangs from the left edge and gets +215, seat 1
    // from the right edge and gets -215, so both avatars lie on the inner side of their die.
    float side;  // +1: the avatar stands to the right of the die
    // The two view ids go to the token's movement component and the die's animator component. All
    // four values in the table differ, and a new row needs ids of its own.
    int tokenView;
    int diceView;
};

// Seat 0 at the bottom, clear of the banner strip; seat 1 at the top.
const OnlineSeat kOnlineSeats[] = {
    {"Blue", "BlueDice", "Blue", "token_blue", Color::Rgb(58, 134, 255), {0, 0}, {175, 300}, 1, 11, 21},
    {"Red", "RedDice", "Red", "token_red", Color::Rgb(235, 70, 70), {1, 1}, {-175, -230}, -1, 12, 22},
};

// Sets up the die's states: two rolls started by triggers named like the states, and six still
// faces chosen by the integer "diceNo". A roll does not pick a face itself; it ends by raising its
// event, and a face appears once "diceNo" is set.
void MakeOnlineDiceAnimator(engine::Animator* anim) {
    anim->AddState("Idle", 0.1);
    const char* const rollFaces[] = {"dice_3", "dice_5", "dice_2", "dice_6",
                                     "dice_1", "dice_4", "dice_2", "dice_5"};
    auto pulse = [](Object& o, float t) {
        // Over a roll, t goes from 0 to 1 and the sine makes two full waves, so the scale swings
        // between 0.86 and 1.14 and is back at 1 when the roll ends.
        float s = 1 + 0.14f * std::sin(t * std::numbers::pi_v<float> * 4);
        o.localScale = {s, s, 1};
    };
    // The turn holder's roll, and the other device's copy of it: each calls its own end.
    for (const auto& [state, end] :
         {std::pair{"RollMultiplayer", "GetDiceNo"}, std::pair{"RollMultiplayerClient", "GetClientDiceNo"}}) {
        auto& roll = anim->AddState(state, 0.6);
        roll.sprites.assign(std::begin(rollFaces), std::end(rollFaces));
        roll.apply = pulse;
        // Both rolls look the same and differ only in this event. Swapping the names would make
        // one device run the other's end step.
        roll.endEvent = end;
        anim->AddTriggerTransition("", state, state);
    }
    for (int face = 1; face <= 6; ++face) {
        auto& state = anim->AddState("Face" + std::to_string(face), 0.1);
        state.sprites = {"dice_" + std::to_string(face)};
        // Sets the scale back to 1 in case a roll was left in the middle of its pulse.
        state.apply = [](Object& o, float) { o.localScale = {1, 1, 1}; };
    }
    anim->AddTriggerTransition("", "Idle", "Idle");
    for (int face = 1; face <= 6; ++face) {
        // With "diceNo" at 4 the die goes to "Face4" and shows "dice_4"; putting "diceNo" back to
        // 0 leads from there to "Idle", so the same number can be shown again on a later turn.
        anim->AddIntTransition("", "diceNo", face, "Face" + std::to_string(face));
        anim->AddIntTransition("Face" + std::to_string(face), "diceNo", 0, "Idle");
    }
}

// Builds one seat's holder with the die as its first child and the avatar frame as its second.
// Keep that order, and keep the object names, which the scene's list above fixes.
void MakeOnlineDie(Object* canvas, const OnlineSeat& seat, SNLMain::MultiPlayerGameManager* gm) {
    Object* holder = canvas->engine().CreateObject(seat.dice, canvas);
    holder->anchor = seat.anchor;
    holder->localPosition = {seat.offset.x, seat.offset.y, 0};
    holder->size = {150, 150};

    // Child 0: the die.
    Object* die = MakePanel(holder, "Dice", {0.5f, 0.5f}, {0, 0}, {150, 150}, {"dice_1", {}});
    auto* button = die->Add<engine::Button>();
    // Starts disabled so that a tap before the seat's turn cannot reach RollDice.
    button->interactable = false;
    button->AddListener([gm] { gm->RollDice(); }, "MultiPlayerGameManager.RollDice");
    MakeOnlineDiceAnimator(die->Add<engine::Animator>());
    auto* controller = die->Add<SNLMain::MultiplayerDiceAnimator>();
    controller->viewId = seat.diceView;

    Object* highlight = MakePanel(die, "Highlight", {0.5f, 0.5f}, {0, 0}, {268, 268}, {"ring", seat.color});
    highlight->Get<engine::Image>()->raycastTarget = false;
    // Hidden from the start; the animator component gets the pointer so that it can still reach
    // the object while it is inactive.
    highlight->SetActive(false);
    controller->diceImg = highlight;
    // Made before the countdown ring and with the same size of 206, so the pale track lies under
    // it and shows where the ring has run down.
    Object* track =
        MakePanel(die, "RingTrack", {0.5f, 0.5f}, {0, 0}, {206, 206}, {"ring_bg", {1, 1, 1, 0.8f}});
    track->Get<engine::Image>()->raycastTarget = false;
    Object* ring = MakePanel(die, "Timer", {0.5f, 0.5f}, {0, 0}, {206, 206}, {"ring", seat.color});
    auto* ringImage = ring->Get<engine::Image>();
    // A radial fill lets the ring be drawn as a partial circle, which the timer component controls
    // through timeImg.
    ringImage->fillMethod = engine::Image::Fill::Radial;
    ringImage->raycastTarget = false;
    ring->Add<SNLMain::SnlMissedTimer>()->timeImg = ringImage;
    ring->SetActive(false);
    controller->timerImg = ring;

    // Child 1: the seat's avatar beside the die, with the seat's colour.
    Object* frame = MakePanel(holder, "AvatarFrame", {0.5f, 0.5f}, {seat.side * 215, 0}, {170, 170},
                              {"ring", seat.color});
    frame->Get<engine::Image>()->raycastTarget = false;
    Object* avatar = MakePanel(frame, "Avatar", {0.5f, 0.5f}, {0, 0}, {150, 150}, {"avatar_1", {}});
    avatar->Get<engine::Image>()->raycastTarget = false;
    MakeText(frame, "Label", seat.label, {0.5f, 0}, {0, -30}, {220, 56}, 40, seat.color, true);
}

// Builds a token as a root object with its picture in a child named "Body". The hop moves only the
// child, so it never disturbs the token's own position on the board.
void MakeOnlineToken(engine::Engine& e, const OnlineSeat& seat, Vec3 at) {
    Object* token = e.CreateObject(seat.token);
    token->localPosition = at;
    token->localScale = {1, 0.8553977f, 1};
    MakeSprite(e, token, "Body", seat.tokenSprite, {0, 0.22f, 0}, {0.62f, 0.9f}, 20);
    token->Add<SNLMain::MultiPlayer_PlayerMovement>()->viewId = seat.tokenView;
    auto* anim = token->Add<engine::Animator>();
    auto hop = [](float height) {
        // The inner function copies the height, since it is kept by the animator state long after
        // hop has returned.
        return [height](Object& o, float t) {
            if (Object* b = o.Child("Body")) {
                // The lift follows half a sine wave. For "move" the body starts at 0.22, peaks at
                // 0.22 + 0.35 = 0.57 halfway and lands at 0.22 again. With height 0, "idle" holds
                // it at 0.22, which also brings it down if a move is cut short.
                b->localPosition.y = 0.22f + height * std::sin(t * std::numbers::pi_v<float>);
            }
        };
    };
    anim->AddState("idle", 0.1).apply = hop(0);
    anim->AddState("move", 0.5).apply = hop(0.35f);
    anim->AddTriggerTransition("", "move", "move");
    anim->AddTriggerTransition("", "idle", "idle");
}

// Builds one snake or ladder from its pool entry. The index chooses the look and the object's
// name, and the caller stores the returned controller at the same index.
SNLMain::MultiplayerSnl_Controller* MakeOnlinePiece(engine::Engine& e, Object* board, int index,
                                                    const SnlPiece& piece) {
    const SnlPieceLook look = LookOfPiece(index, piece);
    Object* o = e.CreateObject("SnlPiece_" + std::to_string(index), board);
    o->tag = piece.tag;
    o->localPosition = look.localPosition;
    o->localRotation = look.localRotation;
    auto* r = o->Add<engine::SpriteRenderer>();
    r->sprite = look.sprite;
    r->size = look.size;
    r->sortingOrder = look.sortingOrder;
    auto* controller = o->Add<SNLMain::MultiplayerSnl_Controller>();
    // Both ends are block numbers counted from 1, not indexes into the manager's list of blocks.
    controller->startPos = piece.start;
    controller->EndPos = piece.end;
    // Ladders get no animator, so code that triggers a state on a piece has to tell the two kinds
    // apart first.
    if (piece.tag == "Snake") {
        auto* anim = o->Add<engine::Animator>();
        anim->AddState("idle", 0.1).sprites = {look.sprite};
        for (const auto& [state, end] :
             {std::pair{"eating", "AfterEating"}, std::pair{"eatingClient", "AfterEatingClient"}}) {
            auto& eat = anim->AddState(state, 1.0);
            eat.sprites = {look.eatingSprite};
            eat.apply = [](Object& obj, float t) {
                // Three sine waves stretch the snake's width between 0.92 and 1.08. The last one
                // ends at 1, so "idle" needs no reset of its own.
                float s = 1 + 0.08f * std::sin(t * std::numbers::pi_v<float> * 6);
                obj.localScale = {s, 1, 1};
            };
            // As with the dice, the two eating states differ only in the event they raise at the
            // end, one for each side of the game.
            eat.endEvent = end;
            anim->AddTriggerTransition("", state, state);
        }
        anim->AddTriggerTransition("", "idle", "idle");
    }
    o->SetActive(false);  // the game's start step shows the 15 of the room
    return controller;
}

// Builds the question shown before leaving. The panel starts hidden and the manager receives its
// pointer; the two buttons only call ExitYes and ExitNo, so showing and hiding it is the manager's
// task.
void MakeExitPanel(Object* canvas, SNLMain::MultiPlayerGameManager* gm) {
    Object* panel =
        MakePanel(canvas, "ExitPanel", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, {"white", {0, 0, 0, 0.6f}});
    Object* box = MakePanel(panel, "Box", {0.5f, 0.5f}, {0, 0}, {860, 560}, {"panel", {}});
    MakeText(box, "Question", "Leave the game?", {0.5f, 1}, {0, -110}, {780, 100}, 64, {1, 1, 1, 1}, true);
    MakeText(box, "Warning", "Your friend wins and your stake is lost.", {0.5f, 1}, {0, -220}, {780, 90}, 40,
             {1, 0.9f, 0.8f, 1});
    MakeButton(box, "Yes", "Leave", {0.5f, 0}, {-200, 110}, {340, 130}, [gm] { gm->ExitYes(); },
               "MultiPlayerGameManager.ExitYes", {"button_red", {}});
    MakeButton(box, "No", "Stay", {0.5f, 0}, {200, 110}, {340, 130}, [gm] { gm->ExitNo(); },
               "MultiPlayerGameManager.ExitNo", {"button_green", {}});
    panel->SetActive(false);
    gm->exitPanel = panel;
}

// Across the middle of the board, above the tokens and below the exit panel.
void MakeStatusLine(Object* canvas, SNLMain::AbsentPlayerWatch* watch) {
    Object* panel = MakePanel(canvas, "Status", {0.5f, 0.5f}, {0, 0}, {960, 260},
                              {"panel", Color::Rgb(28, 34, 66, 0.94f), false});
    // The text starts empty and its panel hidden. The watch gets both pointers, so it can set the
    // words and show the panel together.
    watch->statusText = MakeText(panel, "Text", "", {0.5f, 0.5f}, {0, 0}, {880, 220}, 46, {1, 1, 1, 1}, true);
    watch->statusPanel = panel;
    panel->SetActive(false);
}

}  // namespace

// Builds the scene from the board outward. The manager comes before the dice and the exit controls
// because their handlers capture its pointer, and the board renderer comes before the manager and
// the camera fit, which both refer to it.
void BuildSnlOnlineGameScene(engine::Engine& e) {
    Object* cameraObject = MakeCamera(e, 9.6f, Color::Rgb(28, 34, 66));
    MakeSprite(e, cameraObject, "Background", "game_background", {0, 0, 10}, {13, 23.2f}, -100);
    auto* source = e.CreateObject("Audio")->Add<engine::AudioSource>();

    Object* board = e.CreateObject("board");
    board->localScale = {kSnlBoardScale, kSnlBoardScale, kSnlBoardScale};
    auto* boardRenderer = board->Add<engine::SpriteRenderer>();
    boardRenderer->sprite = "board_0";
    boardRenderer->size = {kSnlSpritePixels * kSnlLocalPerPixel, kSnlSpritePixels * kSnlLocalPerPixel};

    Object* managerObject = e.CreateObject("GameManager");
    auto* gm = managerObject->Add<SNLMain::MultiPlayerGameManager>();
    // The manager and the absent-player watch each get a listener of their own on this object;
    // this one belongs to the manager.
    gm->listener = managerObject->Add<online::RoomListenerComponent>();
    gm->sp = boardRenderer;
    gm->boards = {"board_0", "board_1", "board_2", "board_3"};
    gm->audio = source;
    // Runs in rising order because the list is filled by push_back: block 1 lands at index 0 and
    // block 100 at index 99. Block 100, the finish, gets its own picture.
    for (int number = 1; number <= kSnlRows * kSnlColumns; ++number) {
        Object* block = e.CreateObject("block (" + std::to_string(number) + ")", board);
        block->localPosition = SnlBlockLocal(number);
        auto* tile = block->Add<engine::SpriteRenderer>();
        tile->sprite = number == kSnlRows * kSnlColumns ? "highlight" : "chess_S_Free";
        tile->size = {kSnlSpriteBlock * kSnlLocalPerPixel * 1.25f,
                      kSnlSpriteBlock * kSnlLocalPerPixel * 1.25f};
        tile->color = Color::Rgb(255, 220, 90, 0.85f);
        // Above the board picture and below the token bodies, which use 20.
        tile->sortingOrder = 2;
        gm->peces.push_back(block);
    }
    const auto& pool = SnlPiecePool();
    // Every pool entry becomes a piece, in pool order, so an index into snl_con is also an index
    // into the pool. All of them start hidden.
    for (size_t i = 0; i < pool.size(); ++i) {
        gm->snl_con.push_back(MakeOnlinePiece(e, board, static_cast<int>(i), pool[i]));
    }

    // The tokens wait side by side on the starting block.
    const Vec3 start = SnlBlockLocal(1) * kSnlBoardScale;
    // Tokens are not children of the board, so the block's local position was multiplied by the
    // board's scale to get a scene position. The two offsets leave the tokens 0.3 apart.
    MakeOnlineToken(e, kOnlineSeats[0], start + Vec3{-0.15f, 0, 0});
    MakeOnlineToken(e, kOnlineSeats[1], start + Vec3{0.15f, 0, 0});

    auto* fit = cameraObject->Add<SNLMain::CameraSizeHandler>();
    fit->camera = cameraObject->Get<engine::Camera>();
    fit->containerSpriteRenderer = boardRenderer;
    fit->changeF = -0.3f;

    Object* canvas = MakeCanvas(e, "Canvas");
    for (const OnlineSeat& seat : kOnlineSeats) {
        MakeOnlineDie(canvas, seat, gm);
    }
    MakeButton(canvas, "ExitButton", "", {0, 1}, {90, -120}, {120, 120}, [gm] { gm->ExitGame(); },
               "MultiPlayerGameManager.ExitGame", {"back_arrow", {}});
    auto* watch = managerObject->Add<SNLMain::AbsentPlayerWatch>();
    watch->listener = managerObject->Add<online::RoomListenerComponent>();
    MakeStatusLine(canvas, watch);
    // Made after the status line and the exit button so that it is drawn over both.
    MakeExitPanel(canvas, gm);
}

}  // namespace scenes
