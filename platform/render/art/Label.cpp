/*
 * Draws text or a ready mask as up to three stacked layers: shadow, outline and fill. Both paths
 * centre on the measured ink rather than the surface, so blank margins around a glyph don't shift
 * it. DrawLabel uses the font's stroker when the outline rounds to at least one pixel and
 * otherwise hands the rendered text to DrawMaskCentred.
 */
#include "platform/render/art/Label.h"

#include <cmath>

namespace render::art {

void DrawMaskCentred(Canvas& c, const Mask& glyphs, float cx, float cy, const LabelStyle& style) {
    // Dilated and Blur keep the mask's size, so room for both is added up front or their edges
    // would be cut off.
    int pad = static_cast<int>(std::ceil(style.outline + style.shadowBlur * 2 + 2));
    Mask m = glyphs.Padded(pad);
    int x0, y0, x1, y1;
    if (!m.CoverageBounds(x0, y0, x1, y1))
        return;
    // Bounds are inclusive, hence the + 1: ink in columns 10..19 has its centre at 15, so cx = 64
    // gives ox = 49.
    int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) / 2.0f));
    int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) / 2.0f));
    Mask outline;
    if (style.outline > 0)
        outline = m.Dilated(style.outline);
    if (style.shadowDy != 0) {
        Mask shadow = style.outline > 0 ? outline : m;
        shadow.Blur(static_cast<int>(style.shadowBlur));
        c.FillMask(shadow, ox, oy + static_cast<int>(std::lround(style.shadowDy)), style.shadowColor);
    }
    if (style.outline > 0)
        c.FillMask(outline, ox, oy, style.outlineColor);
    c.FillMask(m, ox, oy, style.fill);
}

bool DrawLabel(Canvas& c, const Font& font, const std::string& utf8, float cx, float cy,
               const LabelStyle& style) {
    if (!font.Ok())
        return false;
    int outline = static_cast<int>(std::lround(style.outline));
    if (outline <= 0) {
        DrawMaskCentred(c, font.Render(utf8), cx, cy, style);
        return true;
    }
    // The font's own stroker is much faster than dilating the mask; its surface is the plain text's
    // grown by the outline on every side.
    int pad = static_cast<int>(std::ceil(style.shadowBlur * 2 + 2));
    Mask stroked = font.Render(utf8, outline).Padded(pad);
    Mask plain = font.Render(utf8);
    int x0, y0, x1, y1;
    if (!stroked.CoverageBounds(x0, y0, x1, y1))
        return true;
    int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) / 2.0f));
    int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) / 2.0f));
    if (style.shadowDy != 0) {
        Mask shadow = stroked;
        shadow.Blur(static_cast<int>(style.shadowBlur));
        c.FillMask(shadow, ox, oy + static_cast<int>(std::lround(style.shadowDy)), style.shadowColor);
    }
    c.FillMask(stroked, ox, oy, style.outlineColor);
    // The plain text starts pad + outline inside the stroked mask: with outline 3 and blur 4, pad
    // is 10 and the fill shifts by 13.
    c.FillMask(plain, ox + pad + outline, oy + pad + outline, style.fill);
    return true;
}

}  // namespace render::art
