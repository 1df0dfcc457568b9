// "Scene_GamePlay_AI": Snakes and Ladders on one device, for people and for computer players.
#include <cmath>
#include <numbers>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlBoardArt.h"
#include "scenes/SnlScenes.h"
#include "snl/CameraPanning.h"
#include "snl/CameraSizeHandler.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/GameSelection.h"
#include "snl/PeaceColorController.h"
#include "snl/PlayerScaleController.h"
#include "snl/PlayerScript.h"
#include "snl/SNLController.h"
#include "snl/SnlMissedTimer.h"
#include "snl/TurnStatus.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

struct Seat {
    const char* token;
    const char* dice;
    const char* label;
    const char* avatar;  // the picture of a seat of people
    Color color;
    Vec2 anchor;
    Vec2 offset;
    float side;  // +1: the avatar stands to the right of the die
};

// The bottom seats stand clear of the banner strip (150 units): the die's highlight ring reaches 134 units
// below its centre, the seat's name 133.
constexpr float kBottomSeatY = 300;

const Seat kSeats[] = {
    {"blue", "BlueDice", "Blue", "avatar_1", Color::Rgb(58, 134, 255), {0, 0}, {175, kBottomSeatY}, 1},
    {"red", "redDice", "Red", "avatar_5", Color::Rgb(235, 70, 70), {0, 1}, {175, -230}, 1},
    {"green", "greenDice", "Green", "avatar_9", Color::Rgb(60, 190, 90), {1, 1}, {-175, -230}, -1},
    {"yellow",
     "YellowDice",
     "Yellow",
     "avatar_13",
     Color::Rgb(250, 200, 40),
     {1, 0},
     {-175, kBottomSeatY},
     -1},
};

void MakeDiceAnimator(engine::Animator* anim) {
    // Resting states play once and hold their last frame, so a board at rest costs nothing to animate.
    anim->AddState("Idle", 0.1);
    auto& roll = anim->AddState("Roll", 0.6);
    roll.sprites = {"dice_3", "dice_5", "dice_2", "dice_6", "dice_1", "dice_4", "dice_2", "dice_5"};
    roll.apply = [](Object& o, float t) {
        float s = 1 + 0.14f * std::sin(t * std::numbers::pi_v<float> * 4);
        o.localScale = {s, s, 1};
    };
    roll.endEvent = "RollDice";
    for (int face = 1; face <= 6; ++face) {
        auto& state = anim->AddState("Face" + std::to_string(face), 0.1);
        state.sprites = {"dice_" + std::to_string(face)};
        state.apply = [](Object& o, float) { o.localScale = {1, 1, 1}; };
    }
    // "Idle" before "Roll": a roll that follows at once still plays after the idle switch.
    anim->AddTriggerTransition("", "Idle", "Idle");
    anim->AddTriggerTransition("", "Roll", "Roll");
    for (int face = 1; face <= 6; ++face) {
        anim->AddIntTransition("", "diceNo", face, "Face" + std::to_string(face));
        anim->AddIntTransition("Face" + std::to_string(face), "diceNo", 0, "Idle");
    }
}

void MakeDie(Object* canvas, const Seat& seat, const std::string& label) {
    Object* die = MakePanel(canvas, seat.dice, seat.anchor, seat.offset, {150, 150}, {"dice_1", {}});
    die->Add<engine::Button>();
    auto* controller = die->Add<SNLMain::DiceAnimatorController>();
    MakeDiceAnimator(die->Add<engine::Animator>());

    // Child 0: the highlight of a game of people, holding the seat's avatar.
    Object* frame = MakePanel(die, "Frame", {0.5f, 0.5f}, {0, 0}, {268, 268}, {"ring", seat.color});
    frame->Get<engine::Image>()->SetEnabled(false);
    Object* plate =
        MakePanel(frame, "Avatar", {0.5f, 0.5f}, {seat.side * 205, 0}, {150, 150}, {seat.avatar, {}});
    MakeText(plate, "Label", label, {0.5f, 0}, {0, -30}, {220, 56}, 40, seat.color, true);

    // Child 1: the highlight of a game against computer players.
    Object* glow = canvas->engine().CreateObject("Glow", die);
    glow->size = {232, 232};
    Object* glowImage = MakePanel(glow, "GlowImg", {0.5f, 0.5f}, {0, 0}, {268, 268}, {"ring", seat.color});
    glowImage->Get<engine::Image>()->SetEnabled(false);

    // The countdown ring over its track.
    Object* track =
        MakePanel(die, "RingTrack", {0.5f, 0.5f}, {0, 0}, {206, 206}, {"ring_bg", {1, 1, 1, 0.8f}});
    track->Get<engine::Image>()->raycastTarget = false;
    Object* ring = MakePanel(die, "Timer", {0.5f, 0.5f}, {0, 0}, {206, 206}, {"ring", seat.color});
    auto* ringImage = ring->Get<engine::Image>();
    ringImage->fillMethod = engine::Image::Fill::Radial;
    ringImage->raycastTarget = false;
    auto* missed = ring->Add<SNLMain::SnlMissedTimer>();
    missed->timeImg = ringImage;
    ring->SetActive(false);
    controller->timer = ring;

    // The number this die rolled last, large at its outer upper corner (TurnStatus fills it).
    MakeText(die, "Rolled", "", {0.5f, 0.5f}, {-seat.side * 85, 85}, {110, 110}, 92, {1, 1, 1, 1}, true);
}

void MakeToken(engine::Engine& e, const Seat& seat, int order) {
    Object* token = e.CreateObject(seat.token);
    token->localPosition = {-4.5f + 0.6f * order, -6.4f, 0};
    token->localScale = {1, 0.8553977f, 1};
    Object* body =
        MakeSprite(e, token, "Body", std::string("token_") + seat.token, {0, 0.22f, 0}, {0.62f, 0.9f}, 20);
    (void)body;
    auto* script = token->Add<SNLMain::PlayerScript>();
    script->currPlayerSprite = seat.avatar;
    auto* anim = token->Add<engine::Animator>();
    auto hop = [](float height) {
        return [height](Object& o, float t) {
            if (Object* b = o.Child("Body")) {
                b->localPosition.y = 0.22f + height * std::sin(t * std::numbers::pi_v<float>);
            }
        };
    };
    anim->AddState("idle", 0.1).apply = hop(0);
    anim->AddState("move", 0.4, true).apply = hop(0.35f);
    anim->AddTriggerTransition("", "move", "move");
    anim->AddTriggerTransition("", "idle", "idle");
}

SNLMain::SNLController* MakePiece(engine::Engine& e, Object* board, int index, const SnlPiece& piece) {
    const SnlPieceLook look = LookOfPiece(index, piece);
    bool snake = piece.tag == "Snake";
    const std::string& sprite = look.sprite;

    Object* o = e.CreateObject("SnlPiece_" + std::to_string(index), board);
    o->tag = piece.tag;
    o->localPosition = look.localPosition;
    o->localRotation = look.localRotation;
    auto* r = o->Add<engine::SpriteRenderer>();
    r->sprite = sprite;
    r->size = look.size;
    r->sortingOrder = look.sortingOrder;
    auto* controller = o->Add<SNLMain::SNLController>();
    controller->startPos = piece.start;
    controller->EndPos = piece.end;
    if (snake) {
        const std::string& eating = look.eatingSprite;
        auto* anim = o->Add<engine::Animator>();
        anim->AddState("idle", 0.1).sprites = {sprite};
        auto& eat = anim->AddState("eating", controller->hiddenEatingSeconds);
        eat.sprites = {eating};
        eat.apply = [](Object& obj, float t) {
            float s = 1 + 0.08f * std::sin(t * std::numbers::pi_v<float> * 6);
            obj.localScale = {s, 1, 1};
        };
        eat.endEvent = "AfterEating";
        anim->AddTriggerTransition("", "eating", "eating");
        anim->AddTriggerTransition("", "idle", "idle");
    }
    o->SetActive(false);  // the board's start step shows the drawn pieces
    return controller;
}

}  // namespace

void BuildSnlGameScene(engine::Engine& e) {
    // Camera and backdrop.
    Object* cameraObject = MakeCamera(e, 9.6f, Color::Rgb(28, 34, 66));
    Object* backdrop =
        MakeSprite(e, cameraObject, "Background", "game_background", {0, 0, 10}, {13, 23.2f}, -100);
    (void)backdrop;

    Object* audio = e.CreateObject("Audio");
    auto* source = audio->Add<engine::AudioSource>();

    // The board, its blocks and tiles.
    Object* board = e.CreateObject("board");
    board->localScale = {kSnlBoardScale, kSnlBoardScale, kSnlBoardScale};
    auto* boardRenderer = board->Add<engine::SpriteRenderer>();
    boardRenderer->sprite = "board_0";
    boardRenderer->size = {kSnlSpritePixels * kSnlLocalPerPixel, kSnlSpritePixels * kSnlLocalPerPixel};
    boardRenderer->sortingOrder = 0;
    // The numbers over the snakes (6) and ladders (4), under the tokens (20): no piece hides a number.
    Object* numbers = e.CreateObject("Numbers", board);
    auto* numbersRenderer = numbers->Add<engine::SpriteRenderer>();
    numbersRenderer->sprite = "board_numbers_0";
    numbersRenderer->size = boardRenderer->size;
    numbersRenderer->sortingOrder = 8;

    Object* managerObject = e.CreateObject("GameManager");
    auto* gm = managerObject->Add<SNLMain::GameManager>();
    managerObject->Add<SNLMain::PlayerScaleController>();
    auto* tiles = managerObject->Add<SNLMain::PeaceColorController>();
    tiles->defaultSprite = "chess_S_Free";
    tiles->finalSprite = "highlight";

    gm->sp = boardRenderer;
    gm->boards = {"board_plain_0", "board_plain_1", "board_plain_2", "board_plain_3"};
    gm->numbers = numbersRenderer;
    gm->boardNumbers = {"board_numbers_0", "board_numbers_1", "board_numbers_2", "board_numbers_3"};
    gm->audio = source;
    for (int number = 1; number <= kSnlRows * kSnlColumns; ++number) {
        Object* block = e.CreateObject("block (" + std::to_string(number) + ")", board);
        block->localPosition = SnlBlockLocal(number);
        // The block is its own tile: a picture over the board's numbered square.
        auto* tile = block->Add<engine::SpriteRenderer>();
        tile->sprite = "chess_S_Free";
        tile->size = {kSnlSpriteBlock * kSnlLocalPerPixel * 1.25f,
                      kSnlSpriteBlock * kSnlLocalPerPixel * 1.25f};
        tile->color = Color::Rgb(255, 220, 90, 0.85f);
        tile->sortingOrder = 2;
        gm->allBlocks.push_back(block);
        gm->allPeaces.push_back(block);
    }
    const auto& pool = SnlPiecePool();
    for (size_t i = 0; i < pool.size(); ++i) {
        gm->snl_con.push_back(MakePiece(e, board, static_cast<int>(i), pool[i]));
    }

    // Tokens, in the order the seat table names them.
    int order = 0;
    for (const Seat& seat : kSeats) {
        MakeToken(e, seat, order++);
    }

    // Camera fitting and panning.
    auto* fit = cameraObject->Add<SNLMain::CameraSizeHandler>();
    fit->camera = cameraObject->Get<engine::Camera>();
    fit->containerSpriteRenderer = boardRenderer;
    fit->changeF = -0.3f;
    auto* pan = cameraObject->Add<SNLMain::CameraPanning>();
    pan->min = -0.8f;
    pan->max = 0.8f;

    // The dice, one per colour, and the way back.
    Object* canvas = MakeCanvas(e, "Canvas");
    // Against the computer the first seat is the player's own.
    const bool vsComputer =
        SNLMain::GameSelection::gameSelection && SNLMain::GameSelection::gameSelection->isAI;
    auto* status = canvas->Add<SNLMain::TurnStatus>();
    for (const Seat& seat : kSeats) {
        const bool yours = vsComputer && std::string(seat.token) == "blue";
        MakeDie(canvas, seat, yours ? SNLMain::TurnStatus::kYou : seat.label);
        engine::Object* die = canvas->Child(seat.dice);
        die->Get<engine::Button>()->AddListener([gm] { gm->RollDice(); }, "GameManager.RollDice");
    }
    MakeButton(canvas, "BackButton", "", {0.5f, 1}, {0, -120}, {120, 120}, [gm] { gm->AskLeave(); },
               "GameManager.AskLeave", {"back_arrow", {}});
    Object* overlay = MakeCanvas(e, "OverlayCanvas", 10);
    Object* leave =
        MakePanel(overlay, "LeavePanel", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    leave->Add<engine::ModalPanel>();
    Object* box = MakePanel(leave, "Box", {0.5f, 0.5f}, {0, 0}, {820, 460}, {"panel", {}});
    MakeText(box, "Question", "Leave the game?", {0.5f, 0.5f}, {0, 110}, {760, 110}, 64,
             Color::Rgb(40, 44, 70), true);
    MakeButton(box, "Yes", "Yes", {0.5f, 0.5f}, {-190, -100}, {320, 150}, [gm] { gm->BackFromGamePlay(); },
               "GameManager.BackFromGamePlay", {"button_red", {}});
    MakeButton(box, "No", "No", {0.5f, 0.5f}, {190, -100}, {320, 150}, [gm] { gm->StayInGame(); },
               "GameManager.StayInGame", {"button_green", {}});
    leave->SetActive(false);
    gm->leavePanel = leave;
    // Whose turn, the six rule and the missed turns, in the band between the board and the bottom seats.
    status->statusText =
        MakeText(canvas, "Status", "", {0.5f, 0}, {0, 478}, {1040, 76}, 42, {1, 1, 1, 0.95f}, true);
}

}  // namespace scenes
