/*
 * Composes the two 512x512 logos back to front from pieces made by the other painters. Each starts
 * with Tile, adds a board or strip built on a canvas of its own, places the pieces over it and
 * ends with Title, so the lettering stays on top. Board and strip use the logo's own coordinates
 * and are therefore drawn at offset 0, 0.
 */
#include "platform/render/art/LogoArt.h"

#include <cmath>

#include "platform/render/art/ChessArt.h"
#include "platform/render/art/DiceArt.h"
#include "platform/render/art/Label.h"
#include "platform/render/art/LadderArt.h"
#include "platform/render/art/SnakeArt.h"
#include "platform/render/art/TokenArt.h"

namespace render::art {

namespace {

// The rounded tile every logo sits on, with a lip below like the buttons.
Shape Tile(Canvas& c, Color top, Color bottom, Color lip) {
    // The base runs from y = 28 to 500 and the face from 16 to 484, so 16 pixels of lip show below
    // the face.
    Shape base = RoundRect(16, 28, 480, 472, 84);
    Shape face = RoundRect(16, 16, 480, 468, 84);
    c.Shadow(base, 0, 6, 8, Color{0, 0, 0, 0.35f});
    c.Fill(base, lip);
    c.Fill(face, LinearGradient({0, 16}, {0, 484}, {{0, top}, {1, bottom}}));
    c.InnerGlow(face, 14, Color{1, 1, 1, 0.35f}, 0, 4);
    c.Stroke(Unite(base, face), 4, Shade(lip, -0.35f));
    return face;
}

void Title(Canvas& c, const std::string& text, float cy, int size, Color outline) {
    Font font(FontFace::Bold, size);
    LabelStyle style;
    style.fill = LinearGradient({0, cy - size * 0.5f}, {0, cy + size * 0.5f},
                                {{0, Hex(0xFFFFFF)}, {1, Hex(0xFFF0B3)}});
    // Grows with the text but is never under 3 pixels; size 64 gives 5.76, which DrawLabel rounds
    // to 6.
    style.outline = std::max(3.0f, size * 0.09f);
    style.outlineColor = outline;
    style.shadowDy = 4;
    style.shadowBlur = 4;
    style.shadowColor = Color{0, 0, 0, 0.35f};
    DrawLabel(c, font, text, 256, cy, style);
}

}  // namespace

Canvas DrawSnakesAndLaddersLogo() {
    Canvas c(512, 512);
    Shape face = Tile(c, Hex(0x8CE99A), Hex(0x2B8A3E), Hex(0x1E6B30));
    // A small board in the upper part of the tile.
    Canvas board(512, 512);
    const uint32_t colours[5] = {0xFF6B6B, 0xFFC93C, 0x51CF66, 0x4DABF7, 0xCC5DE8};
    const float bx = 76, by = 56, cell = 72;
    Shape boardShape = RoundRect(bx - 8, by - 8, cell * 5 + 16, cell * 4 + 16, 26);
    board.Shadow(boardShape, 0, 5, 6, Color{0, 0, 0, 0.3f});
    board.Fill(boardShape, Hex(0x1C2C78));
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 5; ++k) {
            Shape t = RoundRect(bx + k * cell + 3, by + r * cell + 3, cell - 6, cell - 6, 12);
            // Stepping the colour by 1 per column and 2 per row keeps equal colours from touching,
            // even at corners: row 1 starts with the third colour.
            Color col = Hex(colours[(k + 2 * r) % 5]);
            board.Fill(t, LinearGradient({0, by + r * cell}, {0, by + (r + 1) * cell},
                                         {{0, Shade(col, 0.25f)}, {1, Shade(col, -0.08f)}}));
        }
    c.Draw(board, 0, 0);
    Canvas ladder = DrawLadder(300);
    // The pivot is the centre of the 60x300 ladder and lands on (170, 200); the opposite signs of
    // the angles make ladder and snake lean apart.
    c.DrawTransformed(ladder, {30, 150}, {170, 200}, 0.55f, 1.05f);
    Canvas snake = DrawSnake(320, 3, false);
    c.DrawTransformed(snake, {32, 160}, {350, 196}, -0.5f, 1.1f);
    PaintToken(c, 250, 268, 96, Hex(0x1C7ED6));
    PaintDice(c, 384, 236, 86, 6);
    Title(c, "SNAKES", 356, 64, Hex(0x1E5B2E));
    Title(c, "& LADDERS", 424, 50, Hex(0x1E5B2E));
    (void)face;
    return c;
}

Canvas DrawChessLogo() {
    Canvas c(512, 512);
    Shape face = Tile(c, Hex(0x748FFC), Hex(0x364FC7), Hex(0x23379A));
    // A checkered strip for the pieces to stand on.
    Canvas strip(512, 512);
    for (int k = 0; k < 6; ++k)
        for (int r = 0; r < 2; ++r) {
            float x = 46 + k * 70.0f, y = 236 + r * 52.0f;
            strip.Fill(RoundRect(x, y, 70, 52, 0), (k + r) % 2 ? Hex(0xB98A5E) : Hex(0xF3E2C0));
        }
    // ClipTo works on a whole canvas, so the strip needs its own: clipping c would erase the tile
    // around it. Six 70-pixel columns and two 52-pixel rows exactly fill the 420x104 rectangle.
    strip.ClipTo(RoundRect(46, 236, 420, 104, 18));
    c.Shadow(RoundRect(46, 236, 420, 104, 18), 0, 5, 6, Color{0, 0, 0, 0.3f});
    c.Draw(strip, 0, 0);
    c.Stroke(RoundRect(46, 236, 420, 104, 18), 3, Hex(0x5A3A1E));
    PaintChessPiece(c, ChessSet::Opponent, ChessKind::Knight, 356, 206, 190);
    // Painted after the knight so that the larger king stands in front.
    PaintChessPiece(c, ChessSet::Player, ChessKind::King, 190, 180, 250);
    Title(c, "CHESS", 408, 92, Hex(0x1C2B80));
    (void)face;
    return c;
}

}  // namespace render::art
