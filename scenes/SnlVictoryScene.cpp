// "scene_Victory": the finishing order of the last Snakes and Ladders game.
#include "online_snl/VictoryController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"
#include "scenes/SnlScenes.h"
#include "snl/GameManager.h"
#include "snl/RotateObject.h"
#include "snl/VictoryPlayerPositionController.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Object;

// Puts text on a plain scene object instead of a canvas, so the position and size are in the
// parent's local units and the sorting order decides what it covers.
engine::Text* WorldText(engine::Engine& e, Object* parent, const std::string& name, const std::string& text,
                        engine::Vec3 at, float size, Color color, int order) {
    Object* o = e.CreateObject(name, parent);
    o->localPosition = at;
    auto* t = o->Add<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = true;
    t->sortingOrder = order;
    return t;
}

}  // namespace

void BuildSnlVictoryScene(engine::Engine& e) {
    Object* cameraObject = MakeCamera(e, 9.6f, Color::Rgb(30, 24, 60));
    MakeSprite(e, cameraObject, "Background", "game_background", {0, 0, 10}, {13, 23.2f}, -100);

    Object* audio = e.CreateObject("Audio");
    auto* source = audio->Add<engine::AudioSource>();
    source->clip = "win";
    source->playOnAwake = true;

    // A slowly starting sunburst behind the winner.
    Object* shine = MakeSprite(e, nullptr, "Shine", "star", {0, 2.6f, 0}, {5.0f, 5.0f}, 1);
    shine->Get<engine::SpriteRenderer>()->color = {1, 0.92f, 0.5f, 0.22f};
    shine->Add<SNLMain::RotateObject>();
    Object* trophy = MakeSprite(e, nullptr, "Trophy", "trophy", {0, 5.1f, 0}, {2.4f, 2.4f}, 3);

    // The podium: first place in the middle, higher.
    struct Step {
        const char* name;
        const char* label;
        float x, top, scale;
        Color color;
    };
    const Step steps[] = {
        {"Place1", "1", 0, 0.4f, 1.6f, Color::Rgb(255, 200, 60)},
        {"Place2", "2", -3.1f, -0.6f, 1.3f, Color::Rgb(200, 210, 225)},
        {"Place3", "3", 3.1f, -1.3f, 1.15f, Color::Rgb(215, 140, 80)},
    };
    const float floor = -4.6f;
    // A step of the podium stands only where somebody finished (one for two seats, three for four).
    const size_t finishers =
        SNLMain::GameManager::Instance ? SNLMain::GameManager::Instance->winnerPlayer.size() : 0;
    std::vector<Object*> places;
    for (const Step& s : steps) {
        float height = s.top - floor;
        bool used = places.size() < std::max<size_t>(1, finishers);
        Object* block = MakeSprite(e, nullptr, std::string("Podium") + s.label, "white",
                                   {s.x, floor + height / 2, 0}, {2.8f, height}, 2);
        block->Get<engine::SpriteRenderer>()->color = s.color;
        block->SetActive(used);
        WorldText(e, block, "Rank", s.label, {0, 0, 0}, 1.3f, {1, 1, 1, 0.95f}, 3);
        Object* place = e.CreateObject(s.name);
        place->localPosition = {s.x, s.top + 0.75f * s.scale, 0};
        place->localScale = {s.scale, s.scale, 1};
        places.push_back(place);
    }

    // One figure per colour, shown when it finished.
    auto figure = [&](const char* colour, const char* label, Color color) {
        Object* o = e.CreateObject(colour);
        MakeSprite(e, o, "Body", std::string("token_") + colour, {0, 0, 0}, {1.0f, 1.25f}, 10);
        WorldText(e, o, "Name", label, {0, 0.9f, 0}, 0.36f, color, 11);
        o->SetActive(false);
        return o;
    };
    Object* controllerObject = e.CreateObject("VictoryPlayerPositionController");
    auto* controller = controllerObject->Add<SNLMain::VictoryPlayerPositionController>();
    controller->bluePlayer = figure("blue", "Blue", Color::Rgb(120, 180, 255));
    controller->redPlayer = figure("red", "Red", Color::Rgb(255, 130, 130));
    controller->greenPlayer = figure("green", "Green", Color::Rgb(120, 230, 140));
    controller->yellowPlayer = figure("yellow", "Yellow", Color::Rgb(255, 225, 110));
    controller->position = places;

    Object* canvas = MakeCanvas(e, "Canvas");
    MakeText(canvas, "Title", "Game Over", {0.5f, 1}, {0, -170}, {1000, 140}, 104, {1, 0.95f, 0.75f, 1},
             true);
    MakeText(canvas, "Subtitle", "Finishing order", {0.5f, 1}, {0, -280}, {1000, 70}, 48,
             {0.9f, 0.9f, 1, 0.9f});
    // The prizes of a random table played against computer players and of an online game (hidden otherwise).
    auto* prizes = canvas->Add<SNLMain::VictoryController>();
    prizes->trophy = trophy;
    // The avatars, their ranks and the prize panels share the band between the subtitle and the first
    // place's name, one row under the other.
    const char* ranks[3] = {"1st", "2nd", "3rd"};
    for (int i = 0; i < 3; ++i) {
        Object* w = MakePanel(canvas, "Winner" + std::to_string(i + 1), {0.5f, 1}, {(i - 1) * 200.f, -385},
                              {120, 120}, {"avatar_0", {}});
        w->Get<engine::Image>()->raycastTarget = false;
        MakeText(w, "Rank", ranks[i], {0.5f, 0}, {0, -24}, {150, 40}, 30, {1, 1, 1, 0.95f}, true);
        prizes->checkWinner[i] = w;
    }
    auto prize = [&](const std::string& name, const char* rank, float x) {
        Object* panel =
            MakePanel(canvas, name, {0.5f, 1}, {x, -550}, {360, 100}, {"panel", {1, 1, 1, 0.95f}});
        MakePanel(panel, "Coin", {0, 0.5f}, {60, 0}, {70, 70}, {"coin", {}})
            ->Get<engine::Image>()
            ->raycastTarget = false;
        MakeText(panel, "Amount", "0", {0.5f, 0.5f}, {25, 0}, {220, 80}, 54, Color::Rgb(200, 140, 20), true);
        MakeText(panel, "Rank", rank, {1, 0.5f}, {-40, 0}, {70, 50}, 30, Color::Rgb(70, 74, 100), true);
        return panel;
    };
    prizes->first = prize("FirstPrize", "1st", -200);
    prizes->diceCheck = &MakeText(canvas, "DiceCheck", "", {0.5f, 1}, {0, -640}, {1000, 60}, 36,
                                  {0.85f, 1, 0.85f, 0.95f}, true)
                             ->object();
    prizes->diceCheck->SetActive(false);
    prizes->second = prize("SecondPrize", "2nd", 200);

    MakeButton(canvas, "PlayAgain", "Play again", {0.5f, 0}, {0, 405}, {640, 170},
               [prizes] { prizes->TryLoadScene("Scene_HomeScreen"); }, "TryLoadScene Scene_HomeScreen",
               {"button_green", {}});
    MakeButton(canvas, "Home", "Menu", {0.5f, 0}, {0, 235}, {640, 150},
               [prizes] { prizes->TryLoadScene("MenuScene"); }, "TryLoadScene MenuScene", {"button", {}});
}

}  // namespace scenes
