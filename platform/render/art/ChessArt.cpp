#include "platform/render/art/ChessArt.h"

#include <cmath>

#include "platform/render/art/Label.h"
#include "platform/render/art/Noise.h"
#include "platform/render/art/Text.h"

namespace render::art {

namespace {

// U+2654.. are the outlined (white) symbols, U+265A.. the solid (black) ones, each in the order
// king, queen, rook, bishop, knight, pawn.
char32_t Glyph(ChessKind kind, bool solid) {
    int order = 0;
    switch (kind) {
        case ChessKind::King:
            order = 0;
            break;
        case ChessKind::Queen:
            order = 1;
            break;
        case ChessKind::Rook:
            order = 2;
            break;
        case ChessKind::Bishop:
            order = 3;
            break;
        case ChessKind::Knight:
            order = 4;
            break;
        case ChessKind::Pawn:
            order = 5;
            break;
    }
    return (solid ? 0x265A : 0x2654) + order;
}

struct SetLook {
    Color fillTop, fillBottom, line, rim;
    bool lightBody;
};

SetLook LookOf(ChessSet set) {
    switch (set) {
        case ChessSet::White:
            return {Hex(0xFFFFFF), Hex(0xD9DDE6), Hex(0x26282E), Hex(0x26282E), true};
        case ChessSet::Black:
            return {Hex(0x4A4E5A), Hex(0x15161A), Hex(0xF2F3F7), Hex(0xF2F3F7), false};
        case ChessSet::Player:
            return {Hex(0xFFFDF3), Hex(0xD8EBC8), Hex(0x1E5B2E), Hex(0x1E5B2E), true};
        case ChessSet::Opponent:
        default:
            return {Hex(0xD6344A), Hex(0x6E0F1E), Hex(0xFFE4E8), Hex(0xFFE4E8), false};
    }
}

}  // namespace

void PaintChessPiece(Canvas& c, ChessSet set, ChessKind kind, float cx, float cy, float size) {
    Font font(FontFace::Regular, static_cast<int>(size));
    if (!font.Ok()) {
        // Without the font a plain disc still tells the sides apart.
        SetLook look = LookOf(set);
        c.Fill(Circle(cx, cy, size * 0.3f), look.fillBottom);
        c.Stroke(Circle(cx, cy, size * 0.3f), 3, look.line);
        return;
    }
    SetLook look = LookOf(set);
    const int pad = 8;
    Mask solid = font.RenderGlyph(Glyph(kind, true)).Padded(pad);
    Mask outline = font.RenderGlyph(Glyph(kind, false)).Padded(pad);
    int x0, y0, x1, y1;
    if (!solid.CoverageBounds(x0, y0, x1, y1))
        return;
    int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) / 2.0f));
    int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) / 2.0f));
    float top = oy + y0, bottom = oy + y1;

    // The solid symbol has light details cut into it; its silhouette is the outlined symbol with
    // the enclosed inside filled.
    Mask silhouette = outline;
    silhouette.Add(solid, 0, 0);
    silhouette = silhouette.FilledHoles();

    // Soft contact shadow, then a thin rim (thin enough to keep the gaps of the queen's crown open).
    Mask rim = silhouette.Dilated(std::max(1.0f, size * 0.018f));
    Mask shadow = rim;
    shadow.Blur(static_cast<int>(size * 0.05f));
    c.FillMask(shadow, ox, oy + static_cast<int>(size * 0.03f), Color{0, 0, 0, 0.35f});
    c.FillMask(rim, ox, oy, look.rim);
    Paint body = [&](float x, float y) {
        float v = (y - top) / std::max(1.0f, bottom - top);
        Color col = Mix(look.fillTop, look.fillBottom, v);
        // A vertical soft highlight left of centre rounds the body.
        float h = std::exp(-std::pow((x - (cx - size * 0.1f)) / (size * 0.12f), 2.0f));
        return Shade(col, 0.18f * h);
    };
    if (look.lightBody) {
        // Light body inside the silhouette, details from the outlined symbol's lines.
        c.FillMask(silhouette, ox, oy, body);
        c.FillMask(outline, ox, oy, look.line);
    } else {
        // Dark body from the solid symbol; its cut details show the light rim underneath.
        c.FillMask(solid, ox, oy, body);
    }
}

Canvas DrawChessPiece(ChessSet set, ChessKind kind) {
    Canvas c(128, 128);
    PaintChessPiece(c, set, kind, 64, 62, 100);
    return c;
}

Canvas DrawChessSquare(bool light) {
    Canvas c(128, 128);
    Color a = light ? Hex(0xF3E2C0) : Hex(0xB98A5E);
    Color b = light ? Hex(0xEBD5AC) : Hex(0xA9784E);
    // Fine wood grain; squares of one colour never touch on the board, so no seams show.
    c.Fill(RoundRect(-2, -2, 132, 132, 0), [&](float x, float y) {
        float g = ValueNoise(x / 4.0f, y / 40.0f, light ? 3 : 5);
        float wave = 0.5f + 0.5f * std::sin((x + 6 * std::sin(y / 23.0f)) / 5.5f);
        return Mix(a, b, 0.5f * g + 0.35f * wave);
    });
    return c;
}

Canvas DrawChessEmpty() {
    return Canvas(128, 128);
}

Canvas DrawChessCellMask() {
    Canvas c(128, 128);
    c.Shadow(Circle(64, 64, 17), 0, 0, 6, Color{0.1f, 0.5f, 0.15f, 0.35f});
    c.Fill(Circle(64, 64, 17),
           RadialGradient({60, 60}, 22, {{0, Hex(0x8CE99A, 0.9f)}, {1, Hex(0x2F9E44, 0.85f)}}));
    c.Stroke(Circle(64, 64, 17), 2, Color{1, 1, 1, 0.7f});
    return c;
}

Canvas DrawChessKillMask() {
    Canvas c(128, 128);
    c.Shadow(Ring(64, 64, 52, 10), 0, 0, 5, Hex(0xFF2030, 0.4f));
    c.Fill(Ring(64, 64, 52, 9), Hex(0xF03E3E, 0.9f));
    c.Stroke(Ring(64, 64, 52, 9), 1.5f, Color{1, 1, 1, 0.6f});
    return c;
}

Canvas DrawChessFrameMask() {
    Canvas c(128, 128);
    Shape frame = Subtract(RoundRect(2, 2, 124, 124, 16), RoundRect(10, 10, 108, 108, 10));
    c.Fill(RoundRect(2, 2, 124, 124, 16), Hex(0xFFE066, 0.18f));
    c.Fill(frame, LinearGradient({0, 0}, {0, 128}, {{0, Hex(0xFFF3A0)}, {1, Hex(0xF59F00)}}));
    c.Stroke(frame, 1.5f, Hex(0xB36B00, 0.8f));
    return c;
}

}  // namespace render::art
