#pragma once

#include <future>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/SpriteCache.h"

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
    // Without an SDL renderer yet, for a window whose renderer takes a while to make: Prepare makes the
    // pictures (sprites, texts) of the scene's frame meanwhile, on one other thread that alone uses the
    // renderer and the engine then; Attach gives it the SDL renderer and makes them textures.
    static std::unique_ptr<Renderer> CreateDetached();
    void Prepare(engine::Engine& engine);
    void Attach(SDL_Renderer* renderer);
    ~Renderer();

    void Draw(engine::Engine& engine);
    // Draws and presents only when the picture differs from the one last presented (or after Invalidate);
    // returns whether it drew. A window that sits still costs nothing to draw.
    bool DrawIfChanged(engine::Engine& engine);
    // The next DrawIfChanged draws whatever it finds (the window was uncovered, resized or lost its picture).
    void Invalidate() { changed_ = true; }
    // How many device pixels one engine pixel covers: texts are set at the drawn size, sprites bigger than
    // their drawn size are kept at the drawn size (memory); both are made again when it changes. 1 or more
    // keeps the native size.
    void SetPixelScale(float scale);
    // Sprites go to and come from this folder, so a later start skips drawing them; empty (the default): not
    // kept.
    void SetSpriteCacheDir(const std::string& dir) { cacheDir_ = dir; }
    // Whether sprites are still being made on other threads (they show once ready, so a frame then differs).
    bool MakingSprites() const { return !making_.empty(); }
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
    // A new surface of the named sprite at `scale` of its recipe's size (at most 1; small sprites keep their
    // size), from the sprite cache when it has it; nullptr without a recipe. The caller frees it.
    SDL_Surface* SpriteSurface(const std::string& name, float scale);
    void SetBackgroundMaking(bool on) { backgroundMaking_ = on; }
    static bool LoadFonts();

private:
    Renderer() = default;
    struct TextTexture {
        SDL_Texture* texture;
        float w, h;                       // in engine pixels
        SDL_Surface* prepared = nullptr;  // set, not yet a texture (no renderer attached)
    };
    struct SpriteTexture {
        SDL_Texture* texture = nullptr;
        float scale = 1;                  // texture pixels per sprite pixel
        SDL_Surface* prepared = nullptr;  // made, not yet a texture (no renderer attached)
    };
    // One texture put on the screen; a frame is the list of them, compared with the last to skip an unchanged
    // picture.
    struct DrawStep {
        enum class Kind : unsigned char { Copy, Radial, Sliced };
        Kind kind = Kind::Copy;
        SDL_Texture* texture = nullptr;
        int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle; sw 0: the whole texture
        float dx = 0, dy = 0, dw = 0, dh = 0;
        bool world = false;  // drawn through the camera: turned and flipped
        double angle = 0;
        int flip = 0;
        unsigned char r = 255, g = 255, b = 255, a = 255;
        float amount = 1;       // radial fill
        int border = 0;         // 9-slice border in texture pixels
        float cornerLimit = 2;  // 9-slice: corners grow at most this much in texture pixels
        bool operator==(const DrawStep&) const = default;
    };
    struct Frame {
        unsigned char clear[3] = {0, 0, 0};
        std::vector<DrawStep> steps;
        bool operator==(const Frame&) const = default;
    };
    void Collect(engine::Engine& engine, Frame& frame);
    void Submit(const Frame& frame);
    void DrawWorld(engine::Engine& engine, Frame& frame);
    void DrawUiTree(engine::Object& object, engine::Canvas& canvas, Frame& frame);
    const SpriteTexture* SpriteImage(const std::string& name);
    SpriteTexture Upload(const SpritePicture& picture);
    TextTexture UploadText(SDL_Surface* text);
    SpritePicture MakeSprite(const std::string& name, bool& pending);
    const TextTexture* TextImage(const std::string& text, int pixelSize, bool bold, int wrapWidth);
    TTF_Font* Font(int pixelSize, bool bold);
    int SliceBorder(const std::string& sprite) const;
    void Clear();

    SDL_Surface* surface_ = nullptr;  // offscreen target
    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    std::unordered_map<std::string, SpriteTexture> sprites_;
    float pixelScale_ = 1;
    std::string cacheDir_;
    Frame shown_;
    bool changed_ = true;
    bool backgroundMaking_ = false;
    std::unordered_map<std::string, std::future<SpritePicture>> making_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> texts_;
};

}  // namespace render
