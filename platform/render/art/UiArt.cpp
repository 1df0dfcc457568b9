/*
 * Paints the panel, the wide buttons and the round icon buttons, each onto a new canvas of fixed
 * size. The buttons share one routine that layers shadow, lip, face, gloss and outline, so later
 * layers cover earlier ones; icon buttons then add a symbol on top. Shapes are signed distance
 * fields combined by union and intersection before they are filled. Coordinates are literal
 * pixels, so canvas size, margins and gradient ends have to change together.
 */
#include "platform/render/art/UiArt.h"

#include <cmath>

namespace render::art {

namespace {

struct ButtonColors {
    uint32_t top, bottom, lip, edge;
};

// Blue shares its branch with default, so a value outside the enum still yields a usable palette.
ButtonColors ColorsOf(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Green:
            return {0x8CE99A, 0x2F9E44, 0x1E7032, 0x14501F};
        case ButtonStyle::Red:
            return {0xFF8787, 0xE03131, 0xA51D1D, 0x7A1414};
        case ButtonStyle::Blue:
        default:
            return {0x74C0FC, 0x1C7ED6, 0x1559A0, 0x0E3F73};
    }
}

// A cartoon button: a coloured face on a darker lip; pressing sinks the face onto the lip.
void PaintButtonShape(Canvas& c, float x, float y, float w, float h, float r, float lip,
                      const ButtonColors& k, bool pressed) {
    // The base stays put in both states, so pressing does not change the button's lower edge. With
    // y 6, h 108 and lip 10 it spans 16 to 114, while the released face spans 6 to 104 and leaves
    // 10 px of lip showing.
    Shape base = RoundRect(x, y + lip, w, h - lip, r);
    c.Shadow(base, 0, 2, 3, Color{0, 0, 0, 0.3f});
    c.Fill(base, Hex(k.lip));
    // Only three quarters of the lip is used up: a lip of 10 sinks the face by 7.5 and keeps 2.5
    // px visible.
    float sink = pressed ? lip * 0.75f : 0.0f;
    Shape face = RoundRect(x, y + sink, w, h - lip, r);
    Color top = Hex(k.top), bottom = Hex(k.bottom);
    if (pressed)
        top = Shade(top, -0.12f), bottom = Shade(bottom, -0.12f);
    float fy0 = y + sink, fy1 = y + sink + h - lip;
    c.Fill(face,
           LinearGradient({0, fy0}, {0, fy1}, {{0, top}, {0.55f, Mix(top, bottom, 0.7f)}, {1, bottom}}));
    // Gloss band across the upper half of the face.
    Shape gloss = Intersect(Inflate(face, -std::max(3.0f, r * 0.18f)),
                            HalfPlaneY(fy0 + (fy1 - fy0) * 0.48f, false, face.bounds));
    // The gradient ends slightly below the cut at 48%, so the band still has some white where it
    // stops. For a face from 6 to 104 the cut is at 53.04 and the gradient ends at 55.
    c.Fill(gloss, LinearGradient({0, fy0}, {0, fy0 + (fy1 - fy0) * 0.5f},
                                 {{0, Color{1, 1, 1, pressed ? 0.18f : 0.35f}}, {1, Color{1, 1, 1, 0.05f}}}));
    // Stroking the union draws one outline around the whole button, with no line where the face
    // overlaps the base.
    c.Stroke(Unite(base, face), 3, Hex(k.edge));
}

}  // namespace

Canvas DrawPanel() {
    Canvas c(192, 192);
    Shape base = RoundRect(6, 10, 180, 176, 40);
    c.Fill(base, Hex(0xA9B4CF));
    // The face ends at 178 and the base at 186, which leaves an 8 px lip like that of a button.
    Shape face = RoundRect(6, 6, 180, 172, 40);
    c.Fill(face, LinearGradient({0, 6}, {0, 178}, {{0, Hex(0xFFFFFF)}, {1, Hex(0xEEF1F8)}}));
    c.InnerGlow(face, 10, Color{1, 1, 1, 0.9f}, 0, 3);
    c.Stroke(Unite(base, face), 3, Hex(0x7C88A8));
    return c;
}

Canvas DrawButton(ButtonStyle style, bool pressed) {
    Canvas c(320, 120);
    PaintButtonShape(c, 6, 6, 308, 108, 40, 10, ColorsOf(style), pressed);
    return c;
}

Canvas DrawIconButton(IconKind kind) {
    Canvas c(128, 128);
    ButtonColors colors = kind == IconKind::CloseX ? ColorsOf(ButtonStyle::Red)
                          : kind == IconKind::BackArrow
                              ? ButtonColors{0xFFD43B, 0xF08C00, 0xB35F00, 0x7F4300}
                              : ButtonColors{0xB197FC, 0x7048E8, 0x4C2FB0, 0x35207D};
    PaintButtonShape(c, 8, 6, 112, 116, 56, 8, colors, false);

    // Centre of the face, not of the canvas: it spans x 8 to 120 and, without the 8 px lip, y 6 to
    // 114. The symbol coordinates are all relative to this point, so they must follow any change
    // to the button's rectangle.
    const float cx = 64, cy = 60;
    Shape icon{};
    switch (kind) {
        case IconKind::SoundOn:
        case IconKind::SoundOff: {
            Shape speaker = Inflate(Polygon({{cx - 30, cy - 10},
                                             {cx - 18, cy - 10},
                                             {cx - 2, cy - 24},
                                             {cx - 2, cy + 24},
                                             {cx - 18, cy + 10},
                                             {cx - 30, cy + 10}}),
                                    3);
            if (kind == IconKind::SoundOn) {
                Rect right{cx + 2, cy - 40, cx + 40, cy + 40};
                // A hand-made half plane: the distance is negative, meaning inside, to the right
                // of cx + 4 = 68. Intersecting the rings with it leaves arcs that open away from
                // the speaker.
                Shape side = {right, [cx](float x, float) { return (cx + 4) - x; }};
                Shape waves = Intersect(Unite(Ring(cx - 2, cy, 14, 6), Ring(cx - 2, cy, 27, 6)), side);
                icon = Unite(speaker, waves);
            } else {
                Shape cross = Unite(Capsule({cx + 10, cy - 12}, {cx + 32, cy + 12}, 4.5f),
                                    Capsule({cx + 10, cy + 12}, {cx + 32, cy - 12}, 4.5f));
                icon = Unite(speaker, cross);
            }
            break;
        }
        case IconKind::BackArrow:
            icon = Unite(Capsule({cx + 26, cy}, {cx - 22, cy}, 7),
                         Unite(Capsule({cx - 24, cy}, {cx - 2, cy - 22}, 7),
                               Capsule({cx - 24, cy}, {cx - 2, cy + 22}, 7)));
            break;
        case IconKind::CloseX:
            icon = Unite(Capsule({cx - 20, cy - 20}, {cx + 20, cy + 20}, 8),
                         Capsule({cx - 20, cy + 20}, {cx + 20, cy - 20}, 8));
            break;
    }
    // A copy of the symbol 3 px lower in the edge colour acts as its shadow, so it has to be
    // painted before the symbol.
    c.Fill(Translate(icon, 0, 3), Hex(colors.edge, 0.55f));
    c.Fill(icon, LinearGradient({0, cy - 30}, {0, cy + 30}, {{0, Hex(0xFFFFFF)}, {1, Hex(0xE6E9F2)}}));
    return c;
}

}  // namespace render::art
