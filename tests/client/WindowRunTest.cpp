// The window loop on SDL's dummy video driver: input queued as SDL events reaches the scene at the right
// place.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/ClientApp.h"
#include "client/WindowRun.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "scenes/SceneKit.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// What the probe scene saw, read after the window closed.
struct Seen {
    int downs = 0;
    // Starts off the screen, so a press that never arrived cannot pass for one at the origin.
    // dragEnd below starts far outside for the same reason.
    engine::Vec2 at{-1, -1};
    int backs = 0;
    int dragBegins = 0, drags = 0, dragEnds = 0;
    engine::Vec3 dragEnd{-99, -99, 0};
    std::string ended;
    int ends = 0;
};
// Global because BuildProbe takes only the engine and the test body reads the results after the
// window has closed. SetUp resets it, so counts do not carry over from one test to the next.
Seen seen;

class TapProbe : public engine::Component {
public:
    void OnPointerDown(const engine::Pointer& p) override {
        ++seen.downs;
        seen.at = p.screen;
    }
};

class DragProbe : public engine::Component {
public:
    void OnDragBegin(const engine::Pointer&) override { ++seen.dragBegins; }
    void OnDrag(const engine::Pointer&) override { ++seen.drags; }
    void OnDragEnd(const engine::Pointer& p) override {
        ++seen.dragEnds;
        seen.dragEnd = p.world;
    }
};

class BackProbe : public engine::Component {
protected:
    // Adds one for each update in which the press is reported, so a press still reported in a
    // second frame would show as a count above 1.
    void OnUpdate() override { seen.backs += engine().input().BackPressed(); }
};

// Canvas points (origin bottom left) of the two targets, and their engine screen pixels (origin top left).
constexpr engine::Vec2 kTapCanvas{540, 480};
// Both points follow from the panel anchors in BuildProbe on a 1080x1920 canvas: 0.5 * 1080 = 540
// across, and 0.75 * 1920 = 1440 up here against 0.25 * 1920 = 480 for the tap panel. An anchor
// and its point have to change together.
constexpr engine::Vec2 kFieldCanvas{540, 1440};

void BuildProbe(engine::Engine& e) {
    scenes::MakeCamera(e, 5, {0.1f, 0.1f, 0.2f, 1});  // 192 engine pixels per world unit
    engine::Object* piece = scenes::MakeSprite(e, nullptr, "Piece", "circle", {0, 0, 0}, {1, 1});
    piece->Add<engine::Collider2D>();
    piece->Add<DragProbe>();
    engine::Object* canvas = scenes::MakeCanvas(e, "Canvas");
    canvas->Add<BackProbe>();
    // The piece at the world's origin shows at canvas height 960, between this panel (380 to 580)
    // and the field (1365 to 1515), so a press on the piece meets no UI.
    scenes::MakePanel(canvas, "Tap", {0.5f, 0.25f}, {0, 0}, {300, 200}, {"white", {}})->Add<TapProbe>();
    engine::Object* field =
        scenes::MakePanel(canvas, "Field", {0.5f, 0.75f}, {0, 0}, {600, 150}, {"white", {}});
    auto* input = field->Add<engine::InputField>();
    input->onEndEdit = [](const std::string& text) {
        seen.ended = text;
        ++seen.ends;
    };
}

// Where a point of the engine's screen lies in the window: the portrait screen is letterboxed and scaled.
SDL_Point WindowPoint(SDL_Window* window, engine::Vec2 screen, int screenW, int screenH) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The smaller ratio makes the whole screen fit, and the spare room is split evenly. In a
    // 1000x960 window a 1080x1920 screen gets scale 0.5 and ox = (1000 - 540) / 2 = 230, oy = 0,
    // so screen point (540, 1440) lies at (500, 720).
    float scale = std::min(static_cast<float>(w) / screenW, static_cast<float>(h) / screenH);
    float ox = (w - screenW * scale) / 2, oy = (h - screenH * scale) / 2;
    return {static_cast<int>(ox + screen.x * scale + 0.5f), static_cast<int>(oy + screen.y * scale + 0.5f)};
}

// Queues a left button press or release, with the state derived from the type so that the two
// agree. SDL copies the event into its queue, so the local may go out of scope.
void PushMouse(SDL_Window* window, Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
}

void PushMotion(SDL_Window* window, SDL_Point p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    // Marks the left button as held during the motion, as it is in a real drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = p.x;
    e.motion.y = p.y;
    SDL_PushEvent(&e);
}

// Queues the press alone; no SDL_KEYUP follows, so the tests rest on what a key does when it goes
// down.
void PushKey(SDL_Window* window, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void PushText(SDL_Window* window, const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window);
    // The event carries its text in a fixed array. A longer text would be cut to fit, still
    // terminated, possibly in the middle of a multi-byte character.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// Pushed last by the queueing callbacks, so that RunWindow returns once the events before it have
// been taken.
void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Engine::RegisterScene("WindowProbe", BuildProbe);
        seen = {};
        dir_ = testsupport::ProcessTempDir() / ("bg-window");
        std::filesystem::remove_all(dir_);
        client::ClientOptions o;
        o.dataDir = dir_.string();
        o.startScene = "WindowProbe";
        o.quietLog = true;
        app_ = std::make_unique<client::ClientApp>(o);
        std::string error;
        ASSERT_TRUE(app_->Init(error)) << error;
        engine::Log::ClearMemory();
    }
    void TearDown() override {
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Runs the window loop to its end and returns its exit code. The events are queued from onOpen
    // because both the window ids and the points need the window to exist.
    int Run(std::function<void(SDL_Window*)> queue) {
        client::WindowOptions w;
        w.onOpen = std::move(queue);
        return client::RunWindow(*app_, w);
    }

    std::filesystem::path dir_;
    std::unique_ptr<client::ClientApp> app_;
};

// The text goes "AB", "A" after the backspace, then "AC\xC3\xA9", and Return ends the edit. Escape
// is queued after that, and must count as one back press without ending the edit a second time.
TEST_F(WindowRunTest, MouseKeysAndTextReachTheSceneInEngineScreenPixels) {
    const int sw = 1080, sh = 1920;
    const engine::Vec2 tapScreen{kTapCanvas.x, sh - kTapCanvas.y};
    const engine::Vec2 fieldScreen{kFieldCanvas.x, sh - kFieldCanvas.y};
    int code = Run([&](SDL_Window* window) {
        SDL_Point tap = WindowPoint(window, tapScreen, sw, sh);
        SDL_Point field = WindowPoint(window, fieldScreen, sw, sh);
        PushMouse(window, SDL_MOUSEBUTTONDOWN, tap);
        PushMouse(window, SDL_MOUSEBUTTONUP, tap);
        PushMouse(window, SDL_MOUSEBUTTONDOWN, field);
        PushMouse(window, SDL_MOUSEBUTTONUP, field);
        PushText(window, "AB");
        PushKey(window, SDLK_BACKSPACE);
        PushText(window, "C\xC3\xA9");  // a two-byte letter goes in whole
        PushKey(window, SDLK_RETURN);
        PushKey(window, SDLK_ESCAPE);
        PushKey(window, SDLK_F12);
        PushQuit();
    });
    EXPECT_EQ(code, 0);
    // Two presses are sent, but only the tap panel carries a TapProbe, so the one on the field is
    // not counted.
    EXPECT_EQ(seen.downs, 1);
    // One window pixel is more than one engine pixel; the mapping is right to within that.
    EXPECT_NEAR(seen.at.x, tapScreen.x, 4);
    EXPECT_NEAR(seen.at.y, tapScreen.y, 4);
    EXPECT_EQ(seen.ends, 1);
    EXPECT_EQ(seen.ended, "AC\xC3\xA9");
    EXPECT_EQ(seen.backs, 1);

    std::string shot;
    // The file's name is not fixed here, so it is found by extension. The directory was emptied in
    // SetUp, so a picture in it comes from this run.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (entry.path().extension() == ".png")
            shot = entry.path().string();
    }
    ASSERT_FALSE(shot.empty()) << "F12 wrote no screenshot into the data directory";
    EXPECT_TRUE(engine::Log::Contains("screenshot saved: " + shot));
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    // The picture has the size of the engine's screen, whatever the size of the window.
    EXPECT_EQ(png->w, sw);
    EXPECT_EQ(png->h, sh);
    SDL_FreeSurface(png);
}

TEST_F(WindowRunTest, AMouseDragMovesAWorldPieceToWhereItIsLetGo) {
    const int sw = 1080, sh = 1920;
    int code = Run([&](SDL_Window* window) {
        SDL_Point from = WindowPoint(window, {540, 960}, sw, sh);
        SDL_Point to = WindowPoint(window, {540 + 384, 960 - 192}, sw, sh);  // two units right, one up
        PushMouse(window, SDL_MOUSEBUTTONDOWN, from);
        // Multiplying before dividing puts the fourth step exactly on the release point; the steps
        // between are cut to whole pixels.
        for (int step = 1; step <= 4; ++step) {
            PushMotion(window, {from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
        }
        PushMouse(window, SDL_MOUSEBUTTONUP, to);
        PushQuit();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.dragBegins, 1);
    // Only a lower bound, so the test does not depend on how many of the four motions share a
    // frame.
    EXPECT_GE(seen.drags, 1);
    EXPECT_EQ(seen.dragEnds, 1);
    // 0.05 units are 9.6 engine pixels at 192 per unit, which leaves room for rounding to whole
    // window pixels.
    EXPECT_NEAR(seen.dragEnd.x, 2, 0.05);
    EXPECT_NEAR(seen.dragEnd.y, 1, 0.05);
    EXPECT_EQ(seen.downs, 0);  // the UI was not under the piece
}

TEST_F(WindowRunTest, AFingerTapsWhereItTouches) {
    const int sw = 1080, sh = 1920;
    // Off the panel's centre but within its half size of 150 by 100. At x = 540, the middle of the
    // screen, a mirrored mapping would go unnoticed; 100 to the side it shows.
    const engine::Vec2 tapScreen{kTapCanvas.x + 100, sh - kTapCanvas.y + 50};
    int code = Run([&](SDL_Window* window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_Point p = WindowPoint(window, tapScreen, sw, sh);
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.windowID = SDL_GetWindowID(window);
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 7;
            // Without the cast this would be an integer division, giving 0 for a point inside the
            // window.
            e.tfinger.x = static_cast<float>(p.x) / w;  // touches come normalised to the window
            e.tfinger.y = static_cast<float>(p.y) / h;
            SDL_PushEvent(&e);
        }
        PushQuit();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.downs, 1);
    EXPECT_NEAR(seen.at.x, tapScreen.x, 4);
    EXPECT_NEAR(seen.at.y, tapScreen.y, 4);
}

// SDL reports Android's Back button as SDLK_AC_BACK; it must count just as Escape does.
TEST_F(WindowRunTest, TheBackKeyOfAPhoneIsTheBackKeyToo) {
    int code = Run([&](SDL_Window* window) {
        PushKey(window, SDLK_AC_BACK);
        PushQuit();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.backs, 1);
}

TEST_F(WindowRunTest, OnlyWebAddressesAreOpened) {
    int code = Run([&](SDL_Window*) {
        // The refusal shows only as a log line: the run goes on and still ends with code 0.
        engine::Engine::Current().OpenURL("file:///etc/passwd");
        PushQuit();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(engine::Log::Contains(
        "not opening \"file:///etc/passwd\": only http and https addresses are opened"));
}

// Run as a person would on a machine without a display: one line that says so and names --headless.
// A loop that starts with the scene (the menu music) plays on the sound device, which opens only after the
// first frame: the window starts it there once its clip is made.
class LoopProbe : public engine::Component {
public:
    int frames = 0;
    bool heard = false;

protected:
    void OnUpdate() override {
        ++frames;
        // Asked only once the device is open: the mixer knows no channels before.
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // Mix_QuerySpec returns 0 while no device is open. Mix_Playing(-1) counts the playing
        // channels of the mixer, which do not include its separate music stream.
        if (Mix_QuerySpec(&rate, &format, &channels) != 0 && Mix_Playing(-1) > 0) {
            heard = true;
        }
        // Stops at the first sound, or after 1200 silent frames, so that a missing loop fails the
        // test instead of hanging it.
        if (heard || frames > 1200) {
            engine().Quit();
        }
    }
};

TEST_F(WindowRunTest, ASceneLoopPlaysOnTheDeviceOpenedAfterTheFirstFrame) {
    LoopProbe* probe = nullptr;
    engine::Engine::RegisterScene("LoopProbe", [&probe](engine::Engine& e) {
        engine::Object* o = e.CreateObject("Music");
        auto* source = o->Add<engine::AudioSource>();
        source->clip = "menu_music";
        source->loop = true;
        source->playOnAwake = true;
        probe = o->Add<LoopProbe>();
    });
    client::ClientOptions o;
    // A directory of its own, because the assignment below builds the new app before it destroys
    // the one from SetUp. It lies inside dir_, so TearDown removes it too.
    o.dataDir = (dir_ / "loop").string();
    o.startScene = "LoopProbe";
    o.quietLog = true;
    app_ = std::make_unique<client::ClientApp>(o);
    std::string error;
    ASSERT_TRUE(app_->Init(error)) << error;
    EXPECT_EQ(client::RunWindow(*app_), 0);
    // Still null if the scene's builder never ran.
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->heard) << "no sound after " << probe->frames << " frames";
}

// Covers two ways of having no display: the empty entry leaves DISPLAY unset, the other names a
// display that is not expected to answer.
TEST(WindowWithoutDisplayTest, SaysSoInOneLineAndExitsTwo) {
    for (const char* display : {"", ":97"}) {
        testsupport::TempDir dir("bg-nodisplay");
        // The system's message bus library keeps a buffer for the process's life; in a sanitizer build that
        // is not ours to report.
        const std::string suppressions = dir / "lsan.supp";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the child starts.
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
        testsupport::RunOptions options;
        options.mergeOutput = true;
        // SDL_VIDEODRIVER has to go as well: the fixture above sets it to dummy in this process,
        // and a child inheriting it would find a video driver.
        options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        // print_suppressions=0 keeps the leak checker from listing the suppressions it used, which
        // would break the exact match on the output.
        options.setEnv = {{"LSAN_OPTIONS", "print_suppressions=0:suppressions=" + suppressions}};
        if (*display) {
            options.setEnv["DISPLAY"] = display;
        }
        const testsupport::RunResult r = testsupport::RunBinary(testsupport::BuiltBinary("boardgames"),
                                                                {"--data-dir", dir / "data"}, options);
        EXPECT_EQ(r.exitCode, 2) << display;
        EXPECT_EQ(r.out, "boardgames: no display found; use --headless to run without a window\n") << display;
    }
}

}  // namespace
