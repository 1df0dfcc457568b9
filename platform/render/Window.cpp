#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/RestPolicy.h"
#include "platform/render/WindowFigures.h"
#ifdef BG_WITH_ART
#include "platform/render/MixerAudio.h"
#endif

namespace render {
namespace {

using Steady = std::chrono::steady_clock;

const char* kNoDisplay = "boardgames: no display found; use --headless to run without a window";
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Opens only web addresses: a configured or received address must not start a local program or file.
void OpenWebAddress(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        engine::Log::Warning("not opening \"" + url + "\": only http and https addresses are opened");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log::Warning("cannot open " + url + ": " + SDL_GetError());
    }
}

// The window's size: a 9:16 portrait that fits the screen it opens on.
void InitialSize(int& w, int& h) {
    w = kDefaultWidth;
    h = kDefaultHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 80) {
        h = std::max(320, (usable.h - 80) / 16 * 16);
        w = h * 9 / 16;
    }
}

// Where the window opens: centred, or, with BOARDGAMES_WINDOW_SIDE=left or right, in that half of the screen
// (two clients side by side, as scripts/play-online.sh starts them).
void InitialPosition(int w, int& x, int& y) {
    x = SDL_WINDOWPOS_CENTERED;
    y = SDL_WINDOWPOS_CENTERED;
    const char* side = std::getenv("BOARDGAMES_WINDOW_SIDE");
    SDL_Rect usable;
    if (!side || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return;
    }
    const int half = usable.w / 2;
    const int left = std::string(side) == "right" ? usable.x + half : usable.x;
    x = left + std::max(0, (half - w) / 2);
}

void SetIcon(SDL_Window* window, Renderer& renderer) {
#ifdef BG_WITH_ART
    SDL_Surface* art = renderer.SpriteSurface("logo_snl", 0.25f);
    if (!art) {
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
    if (icon && SDL_SoftStretchLinear(art, nullptr, icon, nullptr) == 0) {
        SDL_SetWindowIcon(window, icon);
    }
    SDL_FreeSurface(icon);
    SDL_FreeSurface(art);
#else
    (void)window;
    (void)renderer;
#endif
}

std::string ScreenshotPath(const std::string& dir) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string base = dir + "/screenshot-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n) {
        path = base + "-" + std::to_string(n) + ".png";
    }
    return path;
}

engine::InputField* FocusedField(engine::Engine& engine) {
    for (engine::InputField* field : engine.FindAll<engine::InputField>()) {
        if (field->focused && field->IsActiveAndEnabled()) {
            return field;
        }
    }
    return nullptr;
}

// The window, its renderer and the loop that feeds SDL's events to the engine.
class Window {
public:
    Window(engine::Engine& engine, const WindowOptions& options)
        : engine_(engine), options_(options), figures_(options.started) {}
    ~Window() { Close(); }

    bool Open();
    int Run();

private:
    void Close();
    void Handle(const SDL_Event& event);
    void Key(const SDL_KeyboardEvent& key);
    void Pointer(engine::PointerEvent::Kind kind, float x, float y);
    void UpdateTextInput();
    void KeepLetterbox();
    void ToggleFullscreen();
    void Screenshot();
    void StartSound();
    void ResumeLoops();
    bool Busy() const;
    void Pace(Steady::time_point frameStart, Steady::time_point end);

    engine::Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<render::Renderer> shots_;  // offscreen, for screenshots at the engine's full size
    std::string rendererName_;
    int outputW_ = 0, outputH_ = 0;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    bool quit_ = false;
    bool hidden_ = false;
    double refreshHz_ = 60;
    render::MixerAudio* mixer_ = nullptr;
    std::vector<engine::AudioSource*> loopsToResume_;
    bool drew_ = false;  // whether this frame's picture differed from the last
    RestPolicy rest_;
    WindowFigures figures_;
    // The steady beat of frames while something moves.
    double workAverage_ = 0;
    Steady::time_point due_;
};

bool Window::Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << kNoDisplay << '\n';
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that brings the window forward taps too
    int w = 0, h = 0;
    InitialSize(w, h);
    int x = 0, y = 0;
    InitialPosition(w, x, y);
    window_ = SDL_CreateWindow("Board Games", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::cerr << "boardgames: cannot open a window: " << SDL_GetError() << '\n';
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    renderer_ = Renderer::CreateDetached();
    // The first frame shows without waiting for the big backgrounds; they appear once made.
    renderer_->SetBackgroundMaking(true);
    renderer_->SetSpriteCacheDir(options_.spriteCacheDir);
    renderer_->SetPixelScale(std::min(static_cast<float>(w) / engine_.screenWidth(),
                                      static_cast<float>(h) / engine_.screenHeight()));
    // The scene starts (a first frame nobody sees) and its pictures are made on another thread while the
    // window's renderer is made here, which takes most of the start-up. Neither side logs meanwhile.
    auto preparing = std::async(std::launch::async, [this] {
        engine_.LoadSceneNow(options_.startScene);
        engine_.Frame();
        renderer_->Prepare(engine_);
    });
    std::string noAcceleration;
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) {
        noAcceleration = SDL_GetError();
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    preparing.get();
    if (!noAcceleration.empty()) {
        engine::Log::Info("no accelerated renderer (" + noAcceleration + "); drawing in software");
    }
    if (!sdlRenderer_) {
        std::cerr << "boardgames: cannot draw in the window: " << SDL_GetError() << '\n';
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdlRenderer_, &info);
    rendererName_ = info.name;
    // The game keeps its portrait screen; SDL letterboxes and scales it into the window and maps the mouse
    // back.
    SDL_RenderSetLogicalSize(sdlRenderer_, engine_.screenWidth(), engine_.screenHeight());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        refreshHz_ = mode.refresh_rate;
    }
    renderer_->Attach(sdlRenderer_);
    SetIcon(window_, *renderer_);
    engine::Log::Info("window " + std::to_string(w) + "x" + std::to_string(h) + ", renderer " +
                      rendererName_);

#ifndef BG_WITH_ART
    engine::Log::Info("no sound device: this build has no sound");
#endif
    engine_.openUrlHandler = OpenWebAddress;
    SDL_StopTextInput();  // SDL starts with it on; only a focused text field wants it
    return true;
}

// The sound device opens once the first frame is on screen: opening it (or finding there is none) and making
// the menu music would otherwise delay that frame.
void Window::StartSound() {
#ifdef BG_WITH_ART
    mixer_ = InstallMixerAudio(engine_);
    if (!mixer_) {
        return;
    }
    // Loops that began on the silent backend (the menu music) start on the device once their clip is made.
    for (engine::AudioSource* source : engine_.FindAll<engine::AudioSource>()) {
        if (source->loop && source->isPlaying()) {
            loopsToResume_.push_back(source);
        }
    }
#endif
}

void Window::ResumeLoops() {
#ifdef BG_WITH_ART
    if (loopsToResume_.empty()) {
        return;
    }
    // Sources of a scene that has gone since are dropped; the others wait for their clip.
    std::vector<engine::AudioSource*> live = engine_.FindAll<engine::AudioSource>();
    std::erase_if(loopsToResume_, [&](engine::AudioSource* source) {
        if (std::find(live.begin(), live.end(), source) == live.end() || !source->isPlaying()) {
            return true;
        }
        if (!mixer_->ClipReady(source->clip)) {
            return false;
        }
        source->Play();
        return true;
    });
#endif
}

void Window::Close() {
    engine_.draw = nullptr;
    engine_.openUrlHandler = nullptr;
    // The mixer and the textures go before the SDL parts they live on.
    engine_.SetAudioBackend(std::make_unique<engine::SilentAudio>());
    shots_.reset();
    renderer_.reset();
    if (sdlRenderer_)
        SDL_DestroyRenderer(sdlRenderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    sdlRenderer_ = nullptr;
    window_ = nullptr;
}

// Whether the window itself has work for the next frames: sprites being made elsewhere, loops waiting for
// their clip.
bool Window::Busy() const {
    return renderer_->MakingSprites() || !loopsToResume_.empty();
}

// Where vsync works the present waits for the screen, and the frame's work takes about a period: a little
// slack then keeps the sleep from missing the next refresh. Where it does not (a virtual display), the sleep
// alone holds the loop to the refresh rate.
void Window::Pace(Steady::time_point frameStart, Steady::time_point end) {
    const double period = 1.0 / refreshHz_;
    const auto periodTicks =
        std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(period));
    workAverage_ = 0.9 * workAverage_ + 0.1 * std::chrono::duration<double>(end - frameStart).count();
    if (workAverage_ < 0.6 * period) {
        due_ = std::max(due_ + periodTicks, end - periodTicks);  // a steady beat that does not drift late
    } else {
        due_ = frameStart + periodTicks - std::chrono::milliseconds(2);
    }
    std::this_thread::sleep_until(due_);
}

int Window::Run() {
    const bool measuring = options_.measureSeconds > 0;
    engine_.draw = [this](engine::Engine& e) {
        if (hidden_) {
            return;  // the game goes on; nobody sees the picture
        }
        drew_ = renderer_->DrawIfChanged(e);
        if (drew_) {
            figures_.FirstFrame();
        }
    };
    if (options_.onOpen) {
        options_.onOpen(window_);
    }
    workAverage_ = 1.0 / refreshHz_;
    const auto measureUntil = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                                  std::chrono::duration<double>(options_.measureSeconds));
    auto frameStart = Steady::now();
    due_ = frameStart;
    bool first = true;
    while (!quit_ && !engine_.quitRequested()) {
        bool input = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Handle(event);
            input = true;
        }
        KeepLetterbox();
        UpdateTextInput();
        drew_ = false;
        engine_.Frame();
        if (first) {
            StartSound();
        }
        ResumeLoops();
        const auto end = Steady::now();
        if (measuring) {
            figures_.Frame(end - frameStart, drew_);
        }
        // A routine waiting for a condition is tested when the window wakes (at most RestPolicy's longest
        // rest away); what moves on screen shows in the picture itself.
        const double due = engine_.NextDeadline(engine::Engine::ConditionWaits::Ignored);
        const bool changed = first || drew_ || input || Busy() || due <= engine_.Time();
        first = false;
        const double rest = rest_.After(changed, due - engine_.Time());
        if (rest > 0) {
            // Until an event arrives (it stays queued for the next frame) or the rest is over.
            SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::ceil(rest * 1000))));
            due_ = Steady::now();
        } else {
            Pace(frameStart, end);
        }
        frameStart = Steady::now();
        if (measuring && frameStart >= measureUntil) {
            break;
        }
    }
    if (measuring) {
        figures_.Print(stdout,
                       "scene " + engine_.sceneName() + ", engine screen " +
                           std::to_string(engine_.screenWidth()) + "x" +
                           std::to_string(engine_.screenHeight()),
                       rendererName_);
    }
    return 0;
}

void Window::Handle(const SDL_Event& event) {
    using Kind = engine::PointerEvent::Kind;
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                hidden_ = true;
            } else if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                       event.window.event == SDL_WINDOWEVENT_SHOWN ||
                       event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                hidden_ = false;
            }
            // The picture on screen may be gone (uncovered, resized, restored): the next frame draws it
            // whole.
            renderer_->Invalidate();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; their mouse copies would tap twice.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                Pointer(event.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up, event.button.x,
                        event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK)) {
                Pointer(Kind::Move, event.motion.x, event.motion.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger plays; the renderer has already made its position relative to the letterboxed
            // screen.
            const SDL_TouchFingerEvent& f = event.tfinger;
            Kind kind = event.type == SDL_FINGERDOWN ? Kind::Down
                        : event.type == SDL_FINGERUP ? Kind::Up
                                                     : Kind::Move;
            if (kind == Kind::Down && !fingerDown_) {
                fingerDown_ = true;
                finger_ = f.fingerId;
            } else if (!fingerDown_ || f.fingerId != finger_) {
                break;
            }
            if (kind == Kind::Up)
                fingerDown_ = false;
            Pointer(kind, f.x * engine_.screenWidth(), f.y * engine_.screenHeight());
            break;
        }
        case SDL_KEYDOWN:
            Key(event.key);
            break;
        case SDL_TEXTINPUT:
            engine_.input().TypeText(event.text.text);
            break;
        default:
            break;
    }
}

void Window::Key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    const bool alt = key.keysym.mod & KMOD_ALT;
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (!key.repeat)
            engine_.input().PressBack();
    } else if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
        if (!key.repeat)
            ToggleFullscreen();
    } else if (k == SDLK_F12) {
        if (!key.repeat)
            Screenshot();
    } else if (k == SDLK_BACKSPACE) {
        engine_.input().PressBackspace();
    } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        engine_.input().PressEnter();
    }
}

void Window::Pointer(engine::PointerEvent::Kind kind, float x, float y) {
    engine_.input().PushPointer({kind, {x, y}});
}

// The letterbox is laid out again whenever the drawable size changes, whichever way the change came.
void Window::KeepLetterbox() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    if (w != outputW_ || h != outputH_) {
        outputW_ = w;
        outputH_ = h;
        SDL_RenderSetLogicalSize(sdlRenderer_, engine_.screenWidth(), engine_.screenHeight());
        renderer_->SetPixelScale(std::min(static_cast<float>(w) / engine_.screenWidth(),
                                          static_cast<float>(h) / engine_.screenHeight()));
        renderer_->Invalidate();
    }
}

void Window::UpdateTextInput() {
    engine::InputField* field = FocusedField(engine_);
    if (!field) {
        if (SDL_IsTextInputActive())
            SDL_StopTextInput();
        return;
    }
    if (SDL_IsTextInputActive()) {
        return;
    }
    // Where the field is on the window, so that an input method puts its box beside it.
    if (engine::Canvas* canvas = engine::CanvasOf(field->object())) {
        engine::UiRect rect = engine::RectOf(field->object());
        float s = canvas->ScaleFactor();
        engine::Vec2 c = engine::CanvasToScreen(*canvas, rect.center);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        SDL_RenderLogicalToWindow(sdlRenderer_, c.x - rect.size.x * s / 2, c.y - rect.size.y * s / 2, &x0,
                                  &y0);
        SDL_RenderLogicalToWindow(sdlRenderer_, c.x + rect.size.x * s / 2, c.y + rect.size.y * s / 2, &x1,
                                  &y1);
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
}

void Window::ToggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::Log::Warning(std::string("cannot change to full screen: ") + SDL_GetError());
    }
}

void Window::Screenshot() {
    // Drawn again offscreen: the window's picture is gone once presented, and this one has the full size.
    if (!shots_) {
        shots_ = Renderer::CreateOffscreen(engine_.screenWidth(), engine_.screenHeight());
        if (shots_) {
            shots_->SetSpriteCacheDir(options_.spriteCacheDir);
        }
    }
    std::string path = ScreenshotPath(options_.screenshotDir);
    if (shots_) {
        shots_->Draw(engine_);
    }
    if (shots_ && shots_->SavePng(path)) {
        engine::Log::Info("screenshot saved: " + path);
    } else {
        engine::Log::Warning("cannot save a screenshot to " + path + ": " + SDL_GetError());
    }
}

}  // namespace

bool DisplayAvailable() {
    // An explicit SDL video driver (a virtual one, a test's) is taken at its word. Otherwise only a real
    // display counts: SDL would fall back to an offscreen driver and run a window nobody sees.
    if (!EnvSet("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (EnvSet("DISPLAY"))
            drivers = "x11";
        if (EnvSet("WAYLAND_DISPLAY"))
            drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            std::cerr << kNoDisplay << '\n';
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Quit();
        std::cerr << kNoDisplay << '\n';
        return false;
    }
    return true;
}

int RunWindow(engine::Engine& engine, const WindowOptions& options) {
    int code = 2;
    {
        Window window(engine, options);
        if (window.Open()) {
            code = window.Run();
        }
    }
    SDL_Quit();
    return code;
}

}  // namespace render
