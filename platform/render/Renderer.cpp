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
#include "platform/render/SpriteCache.h"
#ifdef BG_HAVE_ART
#include "platform/render/SpriteRecipes.h"
#endif

namespace render {
namespace {

const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr size_t kMaxCachedTexts = 600;
// Sprites of fewer pixels keep their native size: scaling them saves little and softens icons.
constexpr int kSmallestScaledSprite = 256 * 256;

// Clamps before scaling, so an out-of-range colour saturates instead of wrapping round. The added
// half rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// A filled part of a rectangle swept clockwise from the top, as a triangle fan over the texture.
void DrawRadial(SDL_Renderer* r, SDL_Texture* t, SDL_FRect rect, float amount, SDL_Color col) {
    if (amount <= 0) {
        return;
    }
    if (amount >= 1) {
        SDL_RenderCopyF(r, t, nullptr, &rect);
        return;
    }
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    auto edgePoint = [&](float angle) {
        // Screen angle: 0 at the top, growing clockwise.
        float dx = std::sin(angle), dy = -std::cos(angle);
        float sx = dx != 0 ? (rect.w / 2) / std::abs(dx) : 1e9f;
        float sy = dy != 0 ? (rect.h / 2) / std::abs(dy) : 1e9f;
        float s = std::min(sx, sy);
        float px = cx + dx * s, py = cy + dy * s;
        SDL_Vertex v{{px, py}, col, {(px - rect.x) / rect.w, (py - rect.y) / rect.h}};
        return v;
    };
    const float total = amount * 2 * std::numbers::pi_v<float>;
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 72)));
    std::vector<SDL_Vertex> verts;
    SDL_Vertex center{{cx, cy}, col, {0.5f, 0.5f}};
    for (int i = 0; i < steps; ++i) {
        verts.push_back(center);
        verts.push_back(edgePoint(total * i / steps));
        verts.push_back(edgePoint(total * (i + 1) / steps));
    }
    SDL_RenderGeometry(r, t, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

// Corners at their own aspect, edges stretched along one axis, the middle along both.
// `cornerLimit`: how much the corners may grow, in texture pixels (twice their recipe's size).
void DrawSliced(SDL_Renderer* r, SDL_Texture* t, SDL_FRect dst, int border, float cornerLimit) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    border = std::min({border, tw / 2, th / 2});
    // Corners grow with the picture, but not beyond twice their drawn size: more only blurs them.
    float scale = std::min({dst.w / tw, dst.h / th, cornerLimit});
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

// A sprite bigger than it is drawn is kept at the drawn size: a window of half the engine's size holds a
// quarter of the pixels.
SpritePicture ToDrawnSize(SDL_Surface* native, float pixelScale) {
    if (!native || pixelScale >= 1 || native->w * native->h < kSmallestScaledSprite) {
        return {native, 1};
    }
    const int w = std::max(1, static_cast<int>(std::ceil(native->w * pixelScale)));
    const int h = std::max(1, static_cast<int>(std::ceil(native->h * pixelScale)));
    SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!drawn || SDL_SoftStretchLinear(native, nullptr, drawn, nullptr) != 0) {
        SDL_FreeSurface(drawn);
        return {native, 1};
    }
    const float scale = static_cast<float>(w) / native->w;
    SDL_FreeSurface(native);
    return {drawn, scale};
}

template <typename Step>
void SetRect(Step& step, const SDL_FRect& r) {
    step.dx = r.x;
    step.dy = r.y;
    step.dw = r.w;
    step.dh = r.h;
}

template <typename Step>
void SetTint(Step& step, const engine::Color& c) {
    step.r = Byte(c.r);
    step.g = Byte(c.g);
    step.b = Byte(c.b);
    step.a = Byte(c.a);
}

#ifdef BG_HAVE_ART
SpritePicture DrawAndKeep(const std::string& dir, const SpriteCacheKey& key) {
    SpritePicture picture = ToDrawnSize(CreateSpriteSurface(key.sprite), key.scale);
    SaveCachedSprite(dir, key, picture);
    return picture;
}
#endif

}  // namespace

SDL_Surface* Renderer::SpriteSurface(const std::string& name, float scale) {
#ifdef BG_HAVE_ART
    const SpriteCacheKey key{name, scale};
    SpritePicture picture = LoadCachedSprite(cacheDir_, key);
    return picture.surface ? picture.surface : DrawAndKeep(cacheDir_, key).surface;
#else
    (void)name;
    (void)scale;
    return nullptr;
#endif
}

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

void Renderer::Clear() {
    for (auto& [name, t] : sprites_) {
        if (t.texture)
            SDL_DestroyTexture(t.texture);
        SDL_FreeSurface(t.prepared);
    }
    sprites_.clear();
    for (auto& [key, t] : texts_) {
        if (t.texture)
            SDL_DestroyTexture(t.texture);
        SDL_FreeSurface(t.prepared);
    }
    texts_.clear();
    changed_ = true;  // a new texture may come at an old one's address
}

Renderer::~Renderer() {
    for (auto& [name, making] : making_) {
        if (SDL_Surface* s = making.get().surface) {
            SDL_FreeSurface(s);
        }
    }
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

void Renderer::SetPixelScale(float scale) {
    // In steps of 1/64, rounded up: a window dragged a little wider does not make every sprite again.
    scale = std::ceil(std::clamp(scale, 1.f / 64, 1.f) * 64) / 64;
    if (scale == pixelScale_) {
        return;
    }
    pixelScale_ = scale;
    Clear();
}

// The sprite's picture at the drawn size: from the cache, else from its recipe (kept in the cache for the
// next start). A big sprite without text is made on another thread when background making is on: `pending`
// then says to draw without it for now.
SpritePicture Renderer::MakeSprite(const std::string& name, bool& pending) {
    pending = false;
#ifdef BG_HAVE_ART
    const SpriteCacheKey key{name, pixelScale_};
    if (SpritePicture cached = LoadCachedSprite(cacheDir_, key); cached.surface) {
        return cached;
    }
    // By value: the picture may be made on another thread.
    auto make = [dir = cacheDir_, key] { return DrawAndKeep(dir, key); };
    if (backgroundMaking_ && SpriteDrawsWithoutText(name)) {
        auto making = making_.find(name);
        if (making == making_.end()) {
            making_.emplace(name, std::async(std::launch::async, make));
            pending = true;
            return {};
        }
        if (making->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            pending = true;
            return {};
        }
        SpritePicture picture = making->second.get();
        making_.erase(making);
        return picture;
    }
    return make();
#else
    (void)name;
    return {};
#endif
}

const Renderer::SpriteTexture* Renderer::SpriteImage(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) {
        return &it->second;
    }
    bool pending = false;
    SpritePicture picture = MakeSprite(name, pending);
    if (pending) {
        return nullptr;
    }
    if (!picture.surface && (name.empty() || name == "white")) {
        picture.surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(picture.surface, nullptr, SDL_MapRGBA(picture.surface->format, 255, 255, 255, 255));
    }
    if (!picture.surface) {
        engine::Log::Warning("no picture for sprite \"" + name + "\"");
    }
    if (!renderer_) {
        // Preparing: the texture is made once the window's renderer is attached.
        return &(sprites_[name] = SpriteTexture{nullptr, picture.scale, picture.surface});
    }
    return &(sprites_[name] = Upload(picture));
}

Renderer::SpriteTexture Renderer::Upload(const SpritePicture& picture) {
    SpriteTexture sprite;
    if (picture.surface) {
        sprite.texture = SDL_CreateTextureFromSurface(renderer_, picture.surface);
        SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sprite.texture, SDL_ScaleModeLinear);
        sprite.scale = picture.scale;
        SDL_FreeSurface(picture.surface);
    }
    return sprite;
}

std::unique_ptr<Renderer> Renderer::CreateDetached() {
    LoadFonts();
    return std::unique_ptr<Renderer>(new Renderer());
}

void Renderer::Prepare(engine::Engine& engine) {
    Frame frame;
    Collect(engine, frame);
}

void Renderer::Attach(SDL_Renderer* renderer) {
    renderer_ = renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (auto& [name, sprite] : sprites_) {
        if (sprite.prepared) {
            sprite = Upload({sprite.prepared, sprite.scale});
        }
    }
    for (auto& [key, text] : texts_) {
        if (text.prepared) {
            text = UploadText(text.prepared);
        }
    }
    changed_ = true;
}

SDL_Texture* Renderer::Sprite(const std::string& name) {
    const SpriteTexture* sprite = SpriteImage(name);
    return sprite ? sprite->texture : nullptr;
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
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "|" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        return &it->second;
    }
    // Set in the window's pixels: a smaller window sets fewer of them, and sharper than a scaled-down text.
    const float scale = pixelScale_;
    TTF_Font* font = Font(static_cast<int>(std::lround(pixelSize * scale)), bold);
    if (!font || text.empty()) {
        return nullptr;
    }
    if (texts_.size() > kMaxCachedTexts) {
        for (auto& [k, t] : texts_) {
            SDL_DestroyTexture(t.texture);
        }
        texts_.clear();
        changed_ = true;  // a new texture may come at an old one's address
    }
    SDL_Color white{255, 255, 255, 255};
    const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth * scale)) : 0;
    SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrap)
                              : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!s) {
        return nullptr;
    }
    if (!renderer_) {
        // Preparing: the texture is made once the window's renderer is attached.
        return &(texts_[key] = TextTexture{nullptr, s->w / scale, s->h / scale, s});
    }
    return &(texts_[key] = UploadText(s));
}

Renderer::TextTexture Renderer::UploadText(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TextTexture tt{t, s->w / pixelScale_, s->h / pixelScale_};
    SDL_FreeSurface(s);
    return tt;
}

void Renderer::Collect(engine::Engine& engine, Frame& frame) {
    if (surface_ && (surface_->w != engine.screenWidth() || surface_->h != engine.screenHeight())) {
        Resize(engine.screenWidth(), engine.screenHeight());
    }
    engine::Color bg{0.08f, 0.09f, 0.14f, 1};
    if (engine::Camera* camera = engine.mainCamera()) {
        bg = camera->backgroundColor;
    }
    frame.clear[0] = Byte(bg.r);
    frame.clear[1] = Byte(bg.g);
    frame.clear[2] = Byte(bg.b);
    frame.steps.clear();
    DrawWorld(engine, frame);
    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* c : engine.FindAll<engine::Canvas>()) {
        if (c->IsActiveAndEnabled()) {
            canvases.push_back(c);
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    for (engine::Canvas* c : canvases) {
        DrawUiTree(c->object(), *c, frame);
    }
}

void Renderer::Submit(const Frame& frame) {
    SDL_SetRenderDrawColor(renderer_, frame.clear[0], frame.clear[1], frame.clear[2], 255);
    SDL_RenderClear(renderer_);
    for (const DrawStep& step : frame.steps) {
        SDL_Texture* t = step.texture;
        SDL_SetTextureColorMod(t, step.r, step.g, step.b);
        SDL_SetTextureAlphaMod(t, step.a);
        const SDL_FRect dst{step.dx, step.dy, step.dw, step.dh};
        const SDL_Rect src{step.sx, step.sy, step.sw, step.sh};
        switch (step.kind) {
            case DrawStep::Kind::Radial:
                DrawRadial(renderer_, t, dst, step.amount, {step.r, step.g, step.b, step.a});
                break;
            case DrawStep::Kind::Sliced:
                DrawSliced(renderer_, t, dst, step.border, step.cornerLimit);
                break;
            case DrawStep::Kind::Copy:
                if (step.world) {
                    SDL_RenderCopyExF(renderer_, t, nullptr, &dst, step.angle, nullptr,
                                      static_cast<SDL_RendererFlip>(step.flip));
                } else {
                    SDL_RenderCopyF(renderer_, t, step.sw > 0 ? &src : nullptr, &dst);
                }
                break;
        }
    }
    if (!surface_) {
        SDL_RenderPresent(renderer_);
    }
}

void Renderer::Draw(engine::Engine& engine) {
    Frame frame;
    Collect(engine, frame);
    Submit(frame);
}

bool Renderer::DrawIfChanged(engine::Engine& engine) {
    Frame frame;
    frame.steps.reserve(shown_.steps.size());
    Collect(engine, frame);
    // Textures made while collecting may have replaced freed ones at the same address: Collect marks that.
    if (!changed_ && frame == shown_) {
        return false;
    }
    changed_ = false;
    Submit(frame);
    shown_ = std::move(frame);
    return true;
}

void Renderer::DrawWorld(engine::Engine& engine, Frame& frame) {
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
        DrawStep step;
        step.world = true;
        step.angle = -o.rotation();
        if (item.sprite) {
            SDL_Texture* t = Sprite(item.sprite->sprite);
            if (!t)
                continue;
            float w = item.sprite->size.x * std::abs(scale.x) * ppu;
            float h = item.sprite->size.y * std::abs(scale.y) * ppu;
            step.texture = t;
            SetRect(step, {center.x - w / 2, center.y - h / 2, w, h});
            if ((scale.x < 0) != item.sprite->flipX)
                step.flip |= SDL_FLIP_HORIZONTAL;
            if (scale.y < 0)
                step.flip |= SDL_FLIP_VERTICAL;
            SetTint(step, item.sprite->color);
        } else {
            int px = static_cast<int>(item.text->fontSize * std::abs(scale.y) * ppu);
            const TextTexture* tt = TextImage(item.text->text, px, item.text->bold, 0);
            if (!tt || !tt->texture)
                continue;
            step.texture = tt->texture;
            SetRect(step, {center.x - tt->w / 2.f, center.y - tt->h / 2.f, static_cast<float>(tt->w),
                           static_cast<float>(tt->h)});
            SetTint(step, item.text->color);
        }
        frame.steps.push_back(step);
    }
}

void Renderer::DrawUiTree(engine::Object& o, engine::Canvas& canvas, Frame& frame) {
    if (!o.activeSelf() || o.destroyPending()) {
        return;
    }
    if (!o.Get<engine::Canvas>()) {
        engine::UiRect rect = engine::RectOf(o);
        float s = canvas.ScaleFactor();
        engine::Vec2 c = engine::CanvasToScreen(canvas, rect.center);
        SDL_FRect dst{c.x - rect.size.x * s / 2, c.y - rect.size.y * s / 2, rect.size.x * s, rect.size.y * s};
        if (auto* image = o.Get<engine::Image>(); image && image->enabled()) {
            if (const SpriteTexture* sprite = SpriteImage(image->sprite); sprite && sprite->texture) {
                SDL_Texture* t = sprite->texture;
                engine::Color color = image->color;
                if (auto* b = o.Get<engine::Button>()) {
                    if (!b->interactable) {
                        color = {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a * 0.7f};
                    } else if (b->pressed) {
                        color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
                    }
                }
                DrawStep step;
                step.texture = t;
                SetTint(step, color);
                SetRect(step, dst);
                using Fill = engine::Image::Fill;
                float amount = std::clamp(image->fillAmount, 0.f, 1.f);
                bool draw = true;
                if (image->fillMethod == Fill::Radial) {
                    step.kind = DrawStep::Kind::Radial;
                    step.amount = amount;
                    draw = amount > 0;
                } else if (image->fillMethod == Fill::Horizontal || image->fillMethod == Fill::Vertical) {
                    int tw = 0, th = 0;
                    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                    SDL_Rect src{0, 0, tw, th};
                    SDL_FRect part = dst;
                    if (image->fillMethod == Fill::Horizontal) {
                        src.w = static_cast<int>(tw * amount);
                        part.w = dst.w * amount;
                    } else {
                        src.h = static_cast<int>(th * amount);
                        src.y = th - src.h;
                        part.h = dst.h * amount;
                        part.y = dst.y + dst.h - part.h;
                    }
                    step.sx = src.x;
                    step.sy = src.y;
                    step.sw = src.w;
                    step.sh = src.h;
                    SetRect(step, part);
                    draw = src.w > 0 && src.h > 0;
                } else if (int border = SliceBorder(image->sprite); border > 0) {
                    step.kind = DrawStep::Kind::Sliced;
                    // In texture pixels: a sprite kept smaller than its recipe has thinner borders.
                    step.border = std::max(1, static_cast<int>(std::lround(border * sprite->scale)));
                    step.cornerLimit = 2 / sprite->scale;
                }
                if (draw) {
                    frame.steps.push_back(step);
                }
            }
        }
        if (auto* text = o.Get<engine::Text>(); text && text->enabled() && !text->text.empty()) {
            int px = static_cast<int>(text->fontSize * s * std::abs(o.lossyScale().y));
            int wrap = text->wrap ? static_cast<int>(dst.w) : 0;
            if (const TextTexture* tt = TextImage(text->text, px, text->bold, std::max(0, wrap));
                tt && tt->texture) {
                float x = dst.x;
                if (text->alignment == engine::Text::Align::Center)
                    x = dst.x + (dst.w - tt->w) / 2;
                if (text->alignment == engine::Text::Align::Right)
                    x = dst.x + dst.w - tt->w;
                DrawStep step;
                step.texture = tt->texture;
                SetRect(step, {x, dst.y + (dst.h - tt->h) / 2, static_cast<float>(tt->w),
                               static_cast<float>(tt->h)});
                SetTint(step, text->color);
                frame.steps.push_back(step);
            }
        }
    }
    for (const auto& child : o.children()) {
        DrawUiTree(*child, canvas, frame);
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
