/*
 * Turns text into coverage masks with SDL_ttf. Font opens one of two DejaVu files, renders in
 * white, and FromSurface keeps only the alpha channel. Failures do not throw: without a font,
 * rendering returns an empty Mask and HasGlyph returns false.
 */
#include "platform/render/art/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>

namespace render::art {

namespace {

// Takes ownership of s and frees it on each path, so callers must not touch it afterwards.
Mask FromSurface(SDL_Surface* s) {
    if (!s)
        return {};
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv)
        return {};
    Mask m(conv->w, conv->h);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        // RGBA32 fixes the byte order, so alpha is byte 3 on any machine. Rows are pitch bytes
        // apart, which can exceed 4 * w.
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x)
            m.Ref(x, y) = row[x * 4 + 3] / 255.0f;
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return m;
}

}  // namespace

std::string FontDirectory() {
    const char* env = std::getenv("BG_FONT_DIR");
    // An empty variable counts as unset.
    return env && *env ? env : "/usr/share/fonts/truetype/dejavu";
}

Font::Font(FontFace face, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        return;
    std::string path =
        FontDirectory() + (face == FontFace::Bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    font_ = TTF_OpenFont(path.c_str(), pixelSize);
    if (font_)
        TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
}

Font::~Font() {
    if (font_)
        TTF_CloseFont(font_);
}

Mask Font::Render(const std::string& utf8, int outline) const {
    if (!font_ || utf8.empty())
        return {};
    TTF_SetFontOutline(font_, outline);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    // The outline is a setting of the shared font, so it is reset for the next call.
    TTF_SetFontOutline(font_, 0);
    return FromSurface(s);
}

Mask Font::RenderGlyph(char32_t codepoint, int outline) const {
    if (!font_)
        return {};
    TTF_SetFontOutline(font_, outline);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
    TTF_SetFontOutline(font_, 0);
    return FromSurface(s);
}

bool Font::HasGlyph(char32_t codepoint) const {
    return font_ && TTF_GlyphIsProvided32(font_, codepoint);
}

}  // namespace render::art
