#pragma once

#include <future>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

// SDL's types are named, not included: SDL stays inside the renderer's library.
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Engine;
class Object;
class Canvas;
}  // namespace engine

namespace render {

// Draws a scene: world sprites and texts through the main camera, then the UI canvases in order. The same
// code draws onto a software surface (headless screenshots) or a window's renderer.
class Renderer {
public:
    // Offscreen, on a software surface: needs no display.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // Onto an existing SDL renderer (a window); the caller keeps ownership of it.
    static std::unique_ptr<Renderer> CreateFor(SDL_Renderer* renderer);
    ~Renderer();

    void Draw(engine::Engine& engine);
    bool SavePng(const std::string& path);
    void Resize(int width, int height);  // offscreen only
    SDL_Renderer* sdl() const { return renderer_; }

    // Writes a named sprite, drawn from its recipe, as a PNG file; false when it has no recipe or the file
    // cannot be written.
    static bool SaveSpritePng(const std::string& sprite, const std::string& path);
    // Puts a text on the system clipboard; needs a window (false without one).
    static bool CopyToClipboard(const std::string& text);

    // Texture of a named sprite, drawn once from its recipe; nullptr when the name has no recipe. With
    // background making on, a big sprite drawn without text is made on another thread and is nullptr (not
    // drawn) until it is ready: the first frame shows without waiting for it.
    SDL_Texture* Sprite(const std::string& name);
    void SetBackgroundMaking(bool on) { backgroundMaking_ = on; }
    static bool LoadFonts();

private:
    Renderer() = default;
    struct TextTexture {
        SDL_Texture* texture;
        int w, h;
    };
    void DrawWorld(engine::Engine& engine);
    void DrawCanvas(engine::Canvas& canvas);
    void DrawUiTree(engine::Object& object, engine::Canvas& canvas);
    const TextTexture* TextImage(const std::string& text, int pixelSize, bool bold, int wrapWidth);
    TTF_Font* Font(int pixelSize, bool bold);
    int SliceBorder(const std::string& sprite) const;
    void Clear();

    SDL_Surface* surface_ = nullptr;  // offscreen target
    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    std::unordered_map<std::string, SDL_Texture*> sprites_;
    bool backgroundMaking_ = false;
    std::unordered_map<std::string, std::future<SDL_Surface*>> making_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> texts_;
};

}  // namespace render
