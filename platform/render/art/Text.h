#pragma once

#include <memory>
#include <string>

#include "platform/render/art/Mask.h"

typedef struct _TTF_Font TTF_Font;

namespace render::art {

enum class FontFace { Regular, Bold };

// An open DejaVu font at one pixel size; closed when the object goes. Starts SDL_ttf when needed.
class Font {
public:
    Font(FontFace face, int pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Ok() const { return font_ != nullptr; }
    // Coverage of a UTF-8 text (empty mask when the font is missing). With outline > 0 the glyphs
    // are stroked by that many pixels (the mask grows by outline on each side).
    Mask Render(const std::string& utf8, int outline = 0) const;
    // Coverage of one code point, e.g. a chess symbol.
    Mask RenderGlyph(char32_t codepoint, int outline = 0) const;
    bool HasGlyph(char32_t codepoint) const;

private:
    TTF_Font* font_ = nullptr;
};

// Directory of the DejaVu fonts; BG_FONT_DIR overrides the system location.
std::string FontDirectory();

}  // namespace render::art
