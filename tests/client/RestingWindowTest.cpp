// A window that sits still costs nothing: it draws only a picture that differs from the last, and between
// changes it rests until an event, the engine's next timer or the longest rest. What it needs of the engine
// and of the renderer, and the loop itself on SDL's dummy video driver.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "client/ClientApp.h"
#include "client/WindowRun.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UiKit.h"
#include "platform/render/Renderer.h"
#include "platform/render/RestPolicy.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

TEST(RestPolicyTest, RestsOnlyAfterQuietFramesAndNeverPastTheNextTimer) {
    using render::RestPolicy;
    struct Step {
        bool changed;
        double dueIn;
        double rest;
    };
    const double longest = RestPolicy::kLongestRest;
    const std::vector<Step> steps = {
        {true, kNone, 0},  // something moved: the screen's rate
        {false, kNone, 0},       {false, kNone, 0},
        {false, kNone, longest},  // quiet for the settling frames: rest, no longer than the longest rest
        {false, 0.03, 0.03},      // a timer sooner than that ends the rest in time
        {false, -1, 0},           // one already due runs at once
        {true, kNone, 0},         // a change starts the settling again
        {false, 5, 0},           {false, 5, 0},
        {false, 5, longest},
    };
    RestPolicy policy;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_DOUBLE_EQ(policy.After(steps[i].changed, steps[i].dueIn), steps[i].rest) << "step " << i;
    }
}

// What the engine tells a resting window: work for the very next frame, and when the next timed thing is due.
class WaitProbe : public engine::Component {
public:
    bool frameLoop = false;
    bool resumed = false;

protected:
    void OnStart() override { StartRoutine(frameLoop ? Frames() : Seconds()); }

private:
    engine::Routine Seconds() {
        co_await engine::WaitForSeconds(0.75);
        resumed = true;
    }
    engine::Routine Frames() {
        co_await engine::WaitFrames{3};
        resumed = true;
    }
};

// What the resting window asks the engine: the next deadline, with routines that wait for a condition
// left to the window's wakes.
double Due(const engine::Engine& e) {
    return e.NextDeadline(engine::Engine::ConditionWaits::Ignored);
}
bool NeedsTheNextFrame(const engine::Engine& e) {
    return Due(e) <= e.Time();
}

TEST(EngineRestQueryTest, TimersTweensAndAnimatorsGiveTheNextDueTime) {
    engine::Engine e;
    EXPECT_FALSE(NeedsTheNextFrame(e));
    EXPECT_EQ(Due(e), kNone) << "nothing scheduled";

    engine::Object* o = e.CreateObject("Timed");
    auto* probe = o->Add<WaitProbe>();
    e.Frame();  // starts the routine
    const double start = e.Time();
    EXPECT_NEAR(Due(e), start + 0.75, 1e-9);
    EXPECT_FALSE(NeedsTheNextFrame(e)) << "a wait for seconds needs no frame before it is due";

    probe->RegisterMethod("Nothing", [] {});
    probe->Invoke("Nothing", 0.25);
    EXPECT_NEAR(Due(e), start + 0.25, 1e-9) << "a call by name sooner than the routine";
    probe->CancelInvoke();

    bool moved = false;
    e.tweens().Move(o, {1, 0, 0}, 0.5, [&moved] { moved = true; });
    EXPECT_NEAR(Due(e), start + 0.5, 1e-6) << "a tween's end";
    e.RunFor(0.6);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(Due(e), start + 0.75, 1e-3) << "the tween is over";

    e.RunFor(0.2);
    EXPECT_TRUE(probe->resumed);
    EXPECT_EQ(Due(e), kNone) << "nothing left";
}

TEST(EngineRestQueryTest, FrameWaitsPostsAndSceneLoadsNeedTheNextFrameAndConditionsDoNot) {
    engine::Engine e;
    auto* probe = e.CreateObject("Framed")->Add<WaitProbe>();
    probe->frameLoop = true;
    e.Frame();
    EXPECT_TRUE(NeedsTheNextFrame(e)) << "a routine counting frames";
    e.RunFrames(4);
    EXPECT_TRUE(probe->resumed);
    EXPECT_FALSE(NeedsTheNextFrame(e));

    bool ran = false;
    std::thread([&e, &ran] { e.Post([&ran] { ran = true; }); }).join();
    EXPECT_TRUE(NeedsTheNextFrame(e)) << "a callback posted from another thread";
    e.Frame();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(NeedsTheNextFrame(e));

    // A routine waiting for a condition: due at every frame for the clock's jump, not for the resting window.
    bool open = false;
    auto* waiter = e.CreateObject("Waiter")->Add<WaitProbe>();
    e.Frame();
    waiter->StartRoutine(
        [](bool& flag) -> engine::Routine { co_await engine::WaitUntil{[&flag] { return flag; }}; }(open));
    e.Frame();  // the routine runs to its wait
    EXPECT_FALSE(NeedsTheNextFrame(e));
    EXPECT_LE(e.NextDeadline(), e.Time());
    open = true;
    e.Frame();

    engine::Engine::RegisterScene("RestQueryEmpty", [](engine::Engine&) {});
    e.LoadScene("RestQueryEmpty");
    EXPECT_TRUE(NeedsTheNextFrame(e)) << "a scene to load";
}

// The renderer draws a frame only when its picture differs from the last one drawn.
TEST(DrawIfChangedTest, DrawsWhatChangedAndSkipsWhatDidNot) {
    engine::Engine e;
    engine::MakeCamera(e, 5, {0.1f, 0.1f, 0.2f, 1});
    engine::Object* piece = engine::MakeSprite(e, nullptr, "Piece", "circle", {0, 0, 0}, {1, 1});
    engine::Object* canvas = engine::MakeCanvas(e, "Canvas");
    engine::Object* ring = engine::MakePanel(canvas, "Ring", {0.5f, 0.5f}, {0, 0}, {200, 200}, {"ring", {}});
    auto* fill = ring->Get<engine::Image>();
    fill->fillMethod = engine::Image::Fill::Radial;
    engine::Text* label = engine::MakeText(canvas, "Label", "3", {0.5f, 0.2f}, {0, 0}, {400, 100}, 60);
    e.Frame();

    auto renderer = render::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->DrawIfChanged(e)) << "the first frame";
    EXPECT_FALSE(renderer->DrawIfChanged(e)) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a world sprite moved",
         [&] {
             piece->SetPosition({0.25f, 0, 0});
         }},
        {"a world sprite turned", [&] { piece->localRotation = 30; }},
        {"a tint",
         [&] {
             fill->color = {1, 0, 0, 1};
         }},
        {"a radial fill", [&] { fill->fillAmount = 0.5f; }},
        {"a text", [&] { label->text = "2"; }},
        {"an object hidden", [&] { ring->SetActive(false); }},
        {"the camera's colour",
         [&] {
             e.mainCamera()->backgroundColor = {0, 0, 0, 1};
         }},
        {"the window lost its picture", [&] { renderer->Invalidate(); }},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_TRUE(renderer->DrawIfChanged(e)) << change.what;
        EXPECT_FALSE(renderer->DrawIfChanged(e)) << change.what << ", then nothing";
    }
}

// A window's renderer takes a while to make: the scene's pictures are made meanwhile on another thread, and
// the frame drawn once it is attached is the frame drawn by a renderer that had it from the start.
TEST(DrawIfChangedTest, PicturesPreparedBeforeTheRendererDrawTheSameFrame) {
    engine::Engine e;
    engine::MakeCamera(e, 5, {0.1f, 0.1f, 0.2f, 1});
    engine::MakeSprite(e, nullptr, "Token", "token_red", {1, -1, 0}, {1, 1.25f});
    engine::Object* canvas = engine::MakeCanvas(e, "Canvas");
    engine::MakePanel(canvas, "Button", {0.5f, 0.5f}, {0, 0}, {600, 200}, {"button_green", {}});
    engine::MakeText(canvas, "Label", "Roll the die", {0.5f, 0.3f}, {0, 0}, {800, 100}, 60);
    e.Frame();

    testsupport::TempDir dir("bg-prepared");
    auto direct = render::Renderer::CreateOffscreen(1080, 1920);
    direct->Draw(e);
    ASSERT_TRUE(direct->SavePng(dir / "direct.png"));

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    auto prepared = render::Renderer::CreateDetached();
    std::thread([&] { prepared->Prepare(e); }).join();
    EXPECT_EQ(prepared->Sprite("token_red"), nullptr) << "no texture before a renderer is attached";
    prepared->Attach(sdl);
    EXPECT_NE(prepared->Sprite("token_red"), nullptr) << "made a texture when attached";
    EXPECT_TRUE(prepared->DrawIfChanged(e));
    ASSERT_TRUE(prepared->SavePng(dir / "prepared.png"));
    prepared.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);

    // Colour only: a window's read-back has no alpha of its own.
    SDL_Surface* a = IMG_Load((dir / "direct.png").c_str());
    SDL_Surface* b = IMG_Load((dir / "prepared.png").c_str());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    int differing = 0;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
            const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4;
            differing += pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2];
        }
    }
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

// The window's loop on the dummy video driver: it rests, yet timers fire when due and input arrives.
class RestProbe : public engine::Component {
public:
    static inline int taps = 0;
    static inline double firedAt = -1;

    void OnPointerDown(const engine::Pointer&) override {
        ++taps;
        engine().Quit();
    }

protected:
    void OnCreate() override {
        RegisterMethod("Fire", [this] { firedAt = engine().Time(); });
        RegisterMethod("GiveUp", [this] { engine().Quit(); });
    }
    void OnStart() override {
        Invoke("Fire", 0.4);
        Invoke("GiveUp", 30);
    }
};

TEST(RestingWindowTest, ATimerFiresOnTimeAndATapWakesTheRestingWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Engine::RegisterScene("RestProbe", [](engine::Engine& e) {
        engine::Object* canvas = engine::MakeCanvas(e, "Canvas");
        engine::MakePanel(canvas, "Tap", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, {"white", {}})->Add<RestProbe>();
    });
    testsupport::TempDir dir("bg-rest");
    client::ClientOptions o;
    o.dataDir = dir.path().string();
    o.startScene = "RestProbe";
    o.quietLog = true;
    client::ClientApp app(o);
    std::string error;
    ASSERT_TRUE(app.Init(error)) << error;
    RestProbe::taps = 0;
    RestProbe::firedAt = -1;

    const auto started = std::chrono::steady_clock::now();
    std::thread tapper;
    client::WindowOptions w;
    w.onOpen = [&tapper](SDL_Window* window) {
        const Uint32 id = SDL_GetWindowID(window);
        // Long after the timer, while the window rests with nothing to draw.
        tapper = std::thread([id] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = 100;
                e.button.y = 100;
                SDL_PushEvent(&e);
            }
        });
    };
    EXPECT_EQ(client::RunWindow(app, w), 0);
    tapper.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(RestProbe::taps, 1) << "the tap reached the scene";
    EXPECT_GE(RestProbe::firedAt, 0.4) << "the timer fired, not before it was due";
    EXPECT_LT(RestProbe::firedAt, 1.4) << "and long before the tap: a rest ends for the engine's timers";
    EXPECT_LT(wall, 25) << "the window quit on the tap, not on the give-up timer";
}

}  // namespace
