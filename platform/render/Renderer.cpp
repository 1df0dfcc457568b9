/*
 * Turns the engine's current objects into SDL draw calls: background colour first, then world
 * sprites and texts, then the enabled canvases, each walked as a tree. Pictures and texts become
 * textures on first use and are kept in maps, so later frames find them by key and apply colour by
 * tinting. Those textures belong to renderer_, so the maps must be emptied before that renderer is
 * destroyed. A non-null surface_ marks offscreen mode, and resizing, presenting and saving all
 * branch on it.
 */
#include "platform/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Text.h"
#ifdef BG_HAVE_ART
#include "platform/render/SpriteRecipes.h"
#endif

namespace render {
namespace {

const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Limit checked in TextImage before a new text is added. A text that changes often, such as a
// counter, leaves one texture per value, so without a limit the map would keep growing.
constexpr size_t kMaxCachedTexts = 600;

// Clamps before scaling, so an out-of-range colour saturates instead of wrapping round. The added
// half rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// The modulation stays on the texture after the draw, and cached textures are shared by all
// objects that use the same picture or text. So each user has to tint again just before drawing,
// or it inherits the last colour.
void Tint(SDL_Texture* t, const engine::Color& c) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// A filled part of a rectangle swept clockwise from the top, as a triangle fan over the texture.
void DrawRadial(SDL_Renderer* r, SDL_Texture* t, SDL_FRect rect, float amount, const engine::Color& c) {
    if (amount <= 0) {
        return;
    }
    // A full sweep is a plain copy, which takes its colour from the modulation set on the texture.
    // The partial path below takes it from the vertices, because SDL_RenderGeometry ignores that
    // modulation. The caller therefore has to tint the texture and pass the same colour.
    if (amount >= 1) {
        SDL_RenderCopyF(r, t, nullptr, &rect);
        return;
    }
    SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    auto edgePoint = [&](float angle) {
        // Screen angle: 0 at the top, growing clockwise.
        float dx = std::sin(angle), dy = -std::cos(angle);
        // Distance along the ray to the vertical and to the horizontal edges; the nearer one is
        // where the ray leaves the rectangle. For a 100 by 50 rectangle at 45 degrees these are
        // about 70.7 and 35.4, so the point lies on the top edge, 25 right of the centre. A zero
        // component never meets its edge, hence the huge value.
        float sx = dx != 0 ? (rect.w / 2) / std::abs(dx) : 1e9f;
        float sy = dy != 0 ? (rect.h / 2) / std::abs(dy) : 1e9f;
        float s = std::min(sx, sy);
        float px = cx + dx * s, py = cy + dy * s;
        SDL_Vertex v{{px, py}, col, {(px - rect.x) / rect.w, (py - rect.y) / rect.h}};
        return v;
    };
    const float total = amount * 2 * std::numbers::pi_v<float>;
    // At most 5 degrees per triangle: a quarter sweep gives 0.25 * 72 = 18 triangles over 90
    // degrees. The minimum of two keeps tiny amounts drawable.
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 72)));
    std::vector<SDL_Vertex> verts;
    SDL_Vertex center{{cx, cy}, col, {0.5f, 0.5f}};
    // No index list is passed, so every three vertices form one triangle and the centre is
    // repeated for each. Neighbouring triangles compute their shared edge point from the same
    // fraction, which leaves no gap between them.
    for (int i = 0; i < steps; ++i) {
        verts.push_back(center);
        verts.push_back(edgePoint(total * i / steps));
        verts.push_back(edgePoint(total * (i + 1) / steps));
    }
    SDL_RenderGeometry(r, t, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

// Corners at their own aspect, edges stretched along one axis, the middle along both.
void DrawSliced(SDL_Renderer* r, SDL_Texture* t, SDL_FRect dst, int border) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    // Keeps opposite borders from overlapping inside the texture. At exactly half, the middle
    // strip has no width or height and is skipped by the size test in the loop.
    border = std::min({border, tw / 2, th / 2});
    // Corners grow with the picture, but not beyond twice their drawn size: more only blurs them.
    float scale = std::min({dst.w / tw, dst.h / th, 2.0f});
    // Corner size on screen, held to half the target so that opposite corners cannot cross. A 64
    // by 64 texture with border 16 drawn at 200 by 100 gets scale 1.5625 and b = 25, so the
    // columns split at 0, 25, 175 and 200 from the left.
    float b = std::min({border * scale, dst.w / 2, dst.h / 2});
    const int sx[4] = {0, border, tw - border, tw};
    const int sy[4] = {0, border, th - border, th};
    // Whole pixels at the seams, so the nine parts meet without a visible line.
    const float dx[4] = {std::round(dst.x), std::round(dst.x + b), std::round(dst.x + dst.w - b),
                         std::round(dst.x + dst.w)};
    const float dy[4] = {std::round(dst.y), std::round(dst.y + b), std::round(dst.y + dst.h - b),
                         std::round(dst.y + dst.h)};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            SDL_Rect src{sx[j], sy[i], sx[j + 1] - sx[j], sy[i + 1] - sy[i]};
            SDL_FRect part{dx[j], dy[i], dx[j + 1] - dx[j], dy[i + 1] - dy[i]};
            if (src.w > 0 && src.h > 0 && part.w > 0 && part.h > 0) {
                SDL_RenderCopyF(r, t, &src, &part);
            }
        }
    }
}

}  // namespace

bool Renderer::LoadFonts() {
    // Starts the library once, however many renderers are made. Both Create functions ignore the
    // result: without it a renderer still draws pictures, while Font fails to open and the texts
    // are left out.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        engine::Log::Error(std::string("cannot start the font library: ") + TTF_GetError());
        return false;
    }
    return true;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    LoadFonts();
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) {
        engine::Log::Error(std::string("cannot create the drawing surface: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    // Set before the check, so the early return is still cleaned up by the destructor, which tests
    // renderer_ as well and frees the surface.
    r->ownsRenderer_ = true;
    if (!r->renderer_) {
        engine::Log::Error(std::string("cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateFor(SDL_Renderer* renderer) {
    LoadFonts();
    std::unique_ptr<Renderer> r(new Renderer());
    // Leaves surface_ null and ownsRenderer_ false. Resize then does nothing, Draw presents, and
    // the destructor leaves the caller's renderer alone.
    r->renderer_ = renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// Drops the textures but keeps fonts and pictures still being made, since neither depends on the
// renderer. Sprite entries may be null, for names that had no picture.
void Renderer::Clear() {
    for (auto& [name, t] : sprites_) {
        if (t)
            SDL_DestroyTexture(t);
    }
    sprites_.clear();
    for (auto& [key, t] : texts_) {
        SDL_DestroyTexture(t.texture);
    }
    texts_.clear();
}

Renderer::~Renderer() {
    // Waits for each picture still being made, because its surface has no other owner once the
    // future is gone. Destroying a renderer can therefore take as long as the slowest of them.
    for (auto& [name, making] : making_) {
        if (SDL_Surface* s = making.get()) {
            SDL_FreeSurface(s);
        }
    }
    // The order matters from here: textures go before their renderer, and the renderer before the
    // surface it draws into.
    Clear();
    for (auto& [key, font] : fonts_) {
        TTF_CloseFont(font);
    }
    if (ownsRenderer_ && renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void Renderer::Resize(int width, int height) {
    if (!surface_ || (surface_->w == width && surface_->h == height)) {
        return;
    }
    Clear();  // textures belong to the renderer being replaced
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Blend mode is state of the renderer, so the new one needs it set again.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* Renderer::Sprite(const std::string& name) {
    auto it = sprites_.find(name);
    // A stored null also counts as found, so a name without a picture is looked up and warned
    // about once, until Clear empties the map.
    if (it != sprites_.end()) {
        return it->second;
    }
    SDL_Texture* texture = nullptr;
    SDL_Surface* s = nullptr;
#ifdef BG_HAVE_ART
    if (backgroundMaking_ && SpriteDrawsWithoutText(name)) {
        auto making = making_.find(name);
        // Three stages over successive calls: the first starts the work, later ones poll without
        // waiting, and the one that finds it ready takes the surface. The early returns store
        // nothing in sprites_, or the name would stay blank for good. The thread makes just the
        // surface; the texture is created below on the calling thread, which is the one using the
        // renderer.
        if (making == making_.end()) {
            making_.emplace(name,
                            std::async(std::launch::async, [name] { return CreateSpriteSurface(name); }));
            return nullptr;
        }
        if (making->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return nullptr;
        }
        s = making->second.get();
        // A future gives its result once, so the entry has to go. From here the surface is handled
        // like one made directly, including a null result.
        making_.erase(making);
    } else {
        s = CreateSpriteSurface(name);
    }
#endif
    // A plain white block to be tinted, used when no recipe supplied a picture under these names.
    // It lets an image without a sprite name show as a solid rectangle of its colour.
    if (!s && (name.empty() || name == "white")) {
        s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    }
    if (s) {
        texture = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_FreeSurface(s);
    } else {
        engine::Log::Warning("no picture for sprite \"" + name + "\"");
    }
    sprites_[name] = texture;
    return texture;
}

int Renderer::SliceBorder(const std::string& sprite) const {
#ifdef BG_HAVE_ART
    return SpriteSliceBorder(sprite);
#else
    (void)sprite;
    return 0;
#endif
}

TTF_Font* Renderer::Font(int pixelSize, bool bold) {
    // Callers derive the size from scale and zoom, so it can reach zero or become huge. Clamping
    // before the key is built lets all sizes beyond a limit share one font.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(bold ? kFontBold : kFontRegular, pixelSize);
    if (!font) {
        engine::Log::Error(std::string("cannot open font: ") + TTF_GetError());
    }
    // A failed open is stored as null too, so the error is logged once per size and weight instead
    // of on every frame.
    fonts_[key] = font;
    return font;
}

const Renderer::TextTexture* Renderer::TextImage(const std::string& text, int pixelSize, bool bold,
                                                 int wrapWidth) {
    // Everything that changes the pixels is in the key, as in "24b0|Score" for bold 24 without
    // wrapping. The free text comes last, so a bar inside it cannot be mistaken for the separator.
    // Colour is left out: texts are rendered white and tinted when drawn.
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "|" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font || text.empty()) {
        return nullptr;
    }
    // Empties the whole map rather than picking old entries, and what is still on screen is
    // rendered again when next asked for. This ends the life of pointers returned earlier, so use
    // each result before asking for another text.
    if (texts_.size() > kMaxCachedTexts) {
        for (auto& [k, t] : texts_) {
            SDL_DestroyTexture(t.texture);
        }
        texts_.clear();
    }
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrapWidth)
                                   : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!s) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TextTexture tt{t, s->w, s->h};
    SDL_FreeSurface(s);
    return &(texts_[key] = tt);
}

void Renderer::Draw(engine::Engine& engine) {
    // Offscreen, the surface follows the engine's screen size, so a size change takes effect at
    // the next frame and rebuilds all textures.
    if (surface_ && (surface_->w != engine.screenWidth() || surface_->h != engine.screenHeight())) {
        Resize(engine.screenWidth(), engine.screenHeight());
    }
    engine::Color bg{0.08f, 0.09f, 0.14f, 1};
    if (engine::Camera* camera = engine.mainCamera()) {
        bg = camera->backgroundColor;
    }
    SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(renderer_);
    DrawWorld(engine);
    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* c : engine.FindAll<engine::Canvas>()) {
        if (c->IsActiveAndEnabled()) {
            canvases.push_back(c);
        }
    }
    // Stable, so canvases with equal sortOrder keep the order FindAll gave them and do not swap
    // places between frames.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    for (engine::Canvas* c : canvases) {
        DrawCanvas(*c);
    }
    if (!surface_) {
        SDL_RenderPresent(renderer_);
    }
}

void Renderer::DrawWorld(engine::Engine& engine) {
    engine::Camera* camera = engine.mainCamera();
    if (!camera) {
        return;
    }
    struct Item {
        int order;
        size_t seq;
        engine::SpriteRenderer* sprite;
        engine::Text* text;
    };
    std::vector<Item> items;
    // Numbers items in the order they are collected, sprites before texts. With equal sortingOrder
    // a text therefore lands on top of a sprite.
    size_t seq = 0;
    for (auto* s : engine.FindAll<engine::SpriteRenderer>()) {
        if (s->IsActiveAndEnabled() && !engine::CanvasOf(s->object())) {
            items.push_back({s->sortingOrder, seq++, s, nullptr});
        }
    }
    for (auto* t : engine.FindAll<engine::Text>()) {
        if (t->IsActiveAndEnabled() && !engine::CanvasOf(t->object())) {
            items.push_back({t->sortingOrder, seq++, nullptr, t});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    float ppu = camera->PixelsPerUnit();
    for (const Item& item : items) {
        engine::Object& o = item.sprite ? item.sprite->object() : item.text->object();
        engine::Vec3 scale = o.lossyScale();
        engine::Vec2 center = camera->WorldToScreen(o.position());
        // SDL turns clockwise for positive angles, so the sign is reversed.
        double angle = -o.rotation();
        if (item.sprite) {
            SDL_Texture* t = Sprite(item.sprite->sprite);
            if (!t)
                continue;
            float w = item.sprite->size.x * std::abs(scale.x) * ppu;
            float h = item.sprite->size.y * std::abs(scale.y) * ppu;
            SDL_FRect dst{center.x - w / 2, center.y - h / 2, w, h};
            // The size uses the absolute scale, so mirroring has to be passed as a flag. A
            // negative x scale and flipX cancel each other out.
            int flip = SDL_FLIP_NONE;
            if ((scale.x < 0) != item.sprite->flipX)
                flip |= SDL_FLIP_HORIZONTAL;
            if (scale.y < 0)
                flip |= SDL_FLIP_VERTICAL;
            Tint(t, item.sprite->color);
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        } else {
            // Font size here is in world units: 0.5 at scale 1 and 100 pixels per unit asks for a
            // 50 pixel font. The text is rendered at that size and copied one to one, which keeps
            // it sharp, so zooming makes new textures as the pixel size changes.
            int px = static_cast<int>(item.text->fontSize * std::abs(scale.y) * ppu);
            const TextTexture* tt = TextImage(item.text->text, px, item.text->bold, 0);
            if (!tt)
                continue;
            SDL_FRect dst{center.x - tt->w / 2.f, center.y - tt->h / 2.f, static_cast<float>(tt->w),
                          static_cast<float>(tt->h)};
            Tint(tt->texture, item.text->color);
            SDL_RenderCopyExF(renderer_, tt->texture, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
        }
    }
}

void Renderer::DrawCanvas(engine::Canvas& canvas) {
    DrawUiTree(canvas.object(), canvas);
}

void Renderer::DrawUiTree(engine::Object& o, engine::Canvas& canvas) {
    // Stops the whole branch, children included. A disabled image or text further down skips just
    // itself.
    if (!o.activeSelf() || o.destroyPending()) {
        return;
    }
    // The object holding the canvas draws no image or text of its own; its children are still
    // visited below.
    if (!o.Get<engine::Canvas>()) {
        engine::UiRect rect = engine::RectOf(o);
        float s = canvas.ScaleFactor();
        engine::Vec2 c = engine::CanvasToScreen(canvas, rect.center);
        SDL_FRect dst{c.x - rect.size.x * s / 2, c.y - rect.size.y * s / 2, rect.size.x * s, rect.size.y * s};
        if (auto* image = o.Get<engine::Image>(); image && image->enabled()) {
            if (SDL_Texture* t = Sprite(image->sprite)) {
                engine::Color color = image->color;
                if (auto* b = o.Get<engine::Button>()) {
                    if (!b->interactable) {
                        color = {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a * 0.7f};
                    } else if (b->pressed) {
                        color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
                    }
                }
                Tint(t, color);
                using Fill = engine::Image::Fill;
                // Partial fills come before slicing in this chain, so a picture with a slice
                // border is drawn unsliced when it uses one of them.
                float amount = std::clamp(image->fillAmount, 0.f, 1.f);
                if (image->fillMethod == Fill::Radial) {
                    DrawRadial(renderer_, t, dst, amount, color);
                } else if (image->fillMethod == Fill::Horizontal || image->fillMethod == Fill::Vertical) {
                    int tw = 0, th = 0;
                    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                    SDL_Rect src{0, 0, tw, th};
                    SDL_FRect part = dst;
                    if (image->fillMethod == Fill::Horizontal) {
                        // Source and target are cut by the same share, so the picture is revealed
                        // rather than squeezed.
                        src.w = static_cast<int>(tw * amount);
                        part.w = dst.w * amount;
                    } else {
                        src.h = static_cast<int>(th * amount);
                        // Vertical fill grows from the bottom. With a 100 pixel high texture at
                        // 0.25, src starts at 75; a target at y 10 and height 40 gives a part 10
                        // high starting at y 40.
                        src.y = th - src.h;
                        part.h = dst.h * amount;
                        part.y = dst.y + dst.h - part.h;
                    }
                    if (src.w > 0 && src.h > 0)
                        SDL_RenderCopyF(renderer_, t, &src, &part);
                } else if (int border = SliceBorder(image->sprite); border > 0) {
                    DrawSliced(renderer_, t, dst, border);
                } else {
                    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
                }
            }
        }
        if (auto* text = o.Get<engine::Text>(); text && text->enabled() && !text->text.empty()) {
            int px = static_cast<int>(text->fontSize * s * std::abs(o.lossyScale().y));
            // Zero means no wrapping to TextImage. The width is in screen pixels after scaling,
            // like the font size, so line breaks can shift slightly with the canvas scale.
            int wrap = text->wrap ? static_cast<int>(dst.w) : 0;
            if (const TextTexture* tt = TextImage(text->text, px, text->bold, std::max(0, wrap))) {
                // Left is the default. Nothing clips the text: one 140 wide centred in a 100 wide
                // rectangle starts 20 pixels to its left. Vertically it is centred whatever the
                // alignment.
                float x = dst.x;
                if (text->alignment == engine::Text::Align::Center)
                    x = dst.x + (dst.w - tt->w) / 2;
                if (text->alignment == engine::Text::Align::Right)
                    x = dst.x + dst.w - tt->w;
                SDL_FRect td{x, dst.y + (dst.h - tt->h) / 2, static_cast<float>(tt->w),
                             static_cast<float>(tt->h)};
                Tint(tt->texture, text->color);
                SDL_RenderCopyF(renderer_, tt->texture, nullptr, &td);
            }
        }
    }
    // Children come after their parent and in list order, so they cover it, and later siblings
    // cover earlier ones.
    for (const auto& child : o.children()) {
        DrawUiTree(*child, canvas);
    }
}

bool Renderer::SavePng(const std::string& path) {
    if (surface_) {
        return IMG_SavePNG(surface_, path.c_str()) == 0;
    }
    // A window's renderer has no surface to save directly, so its pixels are read back into a
    // temporary one of the output size, in the same pixel format.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool Renderer::SaveSpritePng(const std::string& sprite, const std::string& path) {
#ifdef BG_HAVE_ART
    // Works from the recipe alone, without a renderer or the texture map, which is why it can be
    // static.
    SDL_Surface* s = CreateSpriteSurface(sprite);
    if (!s) {
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
#else
    (void)sprite;
    (void)path;
    return false;
#endif
}

bool Renderer::CopyToClipboard(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace render
