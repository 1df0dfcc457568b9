// The anchor of the window figures: a bare SDL2 window with the renderer the client asks for, the same size
// and the same logical screen, printing the client's figure lines. At rest it waits for events as the client
// does; with --redraw it draws a full-screen picture every frame (the floor of any redrawn frame).
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/WindowFigures.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "bare-window: %s: %s\n", what, SDL_GetError());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    double seconds = 5;
    int w = 540, h = 960;
    bool redraw = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--measure" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) {
        } else if (arg == "--redraw") {
            redraw = true;
        } else {
            std::printf("usage: bare-window [--measure SECONDS] [--size WxH] [--redraw]\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Fail("no display");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        return Fail("cannot open a window");
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        return Fail("cannot draw in the window");
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    SDL_RenderSetLogicalSize(renderer, 1080, 1920);
    // One full-screen picture at the drawn size, as the client's background.
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    render::WindowFigures figures(started);
    const auto until = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(seconds));
    bool quit = false;
    for (bool first = true; !quit && std::chrono::steady_clock::now() < until; first = false) {
        const auto frameStart = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        const bool draw = first || redraw;
        if (draw) {
            SDL_SetRenderDrawColor(renderer, 20, 23, 36, 255);
            SDL_RenderClear(renderer);
            if (redraw && picture) {
                SDL_RenderCopy(renderer, picture, nullptr, nullptr);
            }
            SDL_RenderPresent(renderer);
            figures.FirstFrame();
        }
        figures.Frame(std::chrono::steady_clock::now() - frameStart, draw);
        if (redraw) {
            SDL_Delay(16);
        } else {
            SDL_WaitEventTimeout(nullptr, 100);
        }
    }
    figures.Print(stdout, "bare window " + std::to_string(w) + "x" + std::to_string(h), info.name);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
