#include "platform/render/art/BoardArt.h"

#include <string>
#include <vector>

#include "platform/render/SpriteRecipes.h"
#include "platform/render/art/Label.h"
#include "platform/render/art/Noise.h"
#include "platform/render/art/RewardArt.h"

namespace render::art {

namespace {

struct BoardTheme {
    uint32_t frameTop, frameBottom, well;
    std::vector<uint32_t> tiles;  // colours repeated across the grid
    bool checker;                 // two colours in a checker instead of diagonal bands
    uint32_t numberOutline;
    bool grain;  // wood grain on the frame
};

const BoardTheme kThemes[kBoardThemes] = {
    // Candy: bright multicolour blocks on a royal blue frame.
    {0x3B5BDB,
     0x243A9E,
     0x1C2C78,
     {0xFF6B6B, 0xFFC93C, 0x51CF66, 0x4DABF7, 0xCC5DE8},
     false,
     0x1A2355,
     false},
    // Ocean: aqua and sand on deep navy.
    {0x1971C2, 0x0B3D6E, 0x082C52, {0x3BC9DB, 0xFFE8A3}, true, 0x0B3D6E, false},
    // Sunset: pinks, peach and lilac on plum.
    {0x9C36B5, 0x5F1F73, 0x48165A, {0xFF8FAB, 0xFFB570, 0xB197FC, 0xFF6F91}, false, 0x4A1458, false},
    // Forest: leaf green and light wood on dark walnut.
    {0x8B5A2B, 0x5A3512, 0x3F250C, {0x8CD867, 0xF2D7A6}, true, 0x3F2A10, true},
};

float Luma(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Block number at grid column c (0 left) and row r (0 bottom), turning at each row.
int NumberAt(int col, int row) {
    return row * 10 + (row % 2 == 0 ? col + 1 : 10 - col);
}

const BoardTheme& Theme(int theme) {
    return kThemes[((theme % kBoardThemes) + kBoardThemes) % kBoardThemes];
}

// The blocks' numbers (and "START"), each at its block, in the theme's label styles.
void DrawLabels(Canvas& c, const BoardTheme& t) {
    const float margin = kBoardSpriteMargin, pitch = kBoardSpriteBlock;
    Font font(FontFace::Bold, 36);
    Font small(FontFace::Bold, 13);
    Font finishFont(FontFace::Bold, 30);
    LabelStyle numberStyle;
    numberStyle.outline = 2.5f;
    numberStyle.outlineColor = Hex(t.numberOutline, 0.55f);
    numberStyle.shadowDy = 2;
    numberStyle.shadowBlur = 0;  // a crisp drop shadow: cheaper than a blur and reads well small
    numberStyle.shadowColor = Color{0, 0, 0, 0.3f};

    // Every block of one colour looks the same apart from its number, so each colour is drawn once
    // (with its shadow) and stamped onto the grid.
    // Light blocks carry dark numbers with a light rim, which read better than white on cream.
    LabelStyle darkStyle = numberStyle;
    darkStyle.fill = Solid(Hex(t.numberOutline));
    darkStyle.outlineColor = Color{1, 1, 1, 0.55f};
    darkStyle.shadowColor = Color{0, 0, 0, 0.15f};

    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            int n = NumberAt(col, row);
            float x = margin + col * pitch, y = margin + (9 - row) * pitch;
            size_t k = t.checker ? (row + col) % 2 : (col + 2 * row) % t.tiles.size();
            float cx = x + pitch / 2, cy = y + pitch / 2;
            if (n == 100) {
                LabelStyle s = numberStyle;
                s.outlineColor = Hex(0x9C5B00, 0.75f);
                DrawLabel(c, finishFont, "100", cx, cy + 12, s);
                continue;
            }
            if (n == 1) {
                LabelStyle s;
                s.fill = Solid(Color{1, 1, 1, 0.95f});
                s.outline = 1.5f;
                s.outlineColor = Hex(t.numberOutline, 0.6f);
                DrawLabel(c, small, "START", cx, y + pitch - 18, s);
                cy -= 6;
            }
            DrawLabel(c, font, std::to_string(n), cx, cy,
                      Luma(Hex(t.tiles[k])) > 0.78f ? darkStyle : numberStyle);
        }
    }
}

}  // namespace

Canvas DrawBoardNumbers(int theme) {
    Canvas c(kBoardSpriteSize, kBoardSpriteSize);
    DrawLabels(c, Theme(theme));
    return c;
}

Canvas DrawBoard(int theme, bool numbers) {
    const BoardTheme& t = Theme(theme);
    const float size = kBoardSpriteSize, margin = kBoardSpriteMargin, pitch = kBoardSpriteBlock;
    Canvas c(kBoardSpriteSize, kBoardSpriteSize);

    // Frame with a soft top light and a fine grain so it does not look like flat plastic.
    Shape frame = RoundRect(0, 0, size, size, 48);
    Color top = Hex(t.frameTop), bottom = Hex(t.frameBottom);
    Shape well = RoundRect(margin - 10, margin - 10, size - 2 * margin + 20, size - 2 * margin + 20, 30);
    c.FillShaded(Subtract(frame, Inflate(well, -4)), [&](float x, float y, float d) {
        Color col = Mix(top, bottom, y / size);
        if (t.grain)
            col = Shade(col, (ValueNoise(x / 5, y / 70, 7) - 0.5f) * 0.12f);
        // Rounded rim: lit along the top, shaded along the bottom.
        float rim = Smoothstep(-7, -2, d);
        return Shade(col, rim * (0.22f - 0.4f * y / size));
    });
    // The blocks are stamped opaque over the grid, so only the well's border needs its own fill.
    Shape grid = RoundRect(margin, margin, size - 2 * margin, size - 2 * margin, 0);
    c.Fill(Subtract(well, Inflate(grid, -2)), Hex(t.well));
    c.InnerGlow(well, 10, Color{0, 0, 0, 0.45f}, 0, 4);

    const float inset = 3.5f, radius = 16;
    auto drawTile = [&](Color base) {
        Canvas tileCanvas(static_cast<int>(pitch), static_cast<int>(pitch));
        tileCanvas.Fill(RoundRect(-1, -1, pitch + 2, pitch + 2, 0), Hex(t.well));
        float x = 0, y = 0;
        Shape tile = RoundRect(x + inset, y + inset, pitch - 2 * inset, pitch - 2 * inset, radius);
        Color hi = Shade(base, 0.22f), lo = Shade(base, -0.10f);
        float ty0 = y + inset, th = pitch - 2 * inset;
        tileCanvas.Shadow(tile, 0, 3, 3, Color{0, 0, 0, 0.35f});
        tileCanvas.FillShaded(tile, [&](float, float py, float d) {
            float v = (py - ty0) / th;
            Color col = Mix(hi, lo, v);
            // Bevel: the rim is lit at the top and shaded at the bottom, blending on the sides.
            float rim = Smoothstep(-5, -1, d);
            return Shade(col, rim * (0.45f - 0.75f * v));
        });
        // Soft gloss over the upper half.
        Shape gloss = Intersect(Inflate(tile, -6), HalfPlaneY(ty0 + th * 0.45f, false, tile.bounds));
        tileCanvas.Fill(gloss, LinearGradient({0, ty0}, {0, ty0 + th * 0.45f},
                                              {{0, Color{1, 1, 1, 0.28f}}, {1, Color{1, 1, 1, 0.04f}}}));
        return tileCanvas;
    };
    std::vector<Canvas> tiles;
    for (uint32_t rgb : t.tiles)
        tiles.push_back(drawTile(Hex(rgb)));
    Canvas finishTile = drawTile(Hex(0xFFC727));

    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            int n = NumberAt(col, row);
            float x = margin + col * pitch, y = margin + (9 - row) * pitch;
            size_t k = t.checker ? (row + col) % 2 : (col + 2 * row) % t.tiles.size();
            c.Draw(n == 100 ? finishTile : tiles[k], static_cast<int>(x), static_cast<int>(y));
            if (n == 100) {
                PaintCrown(c, x + pitch / 2, y + 24, 40);
            }
        }
    }
    if (numbers) {
        DrawLabels(c, t);
    }
    return c;
}

}  // namespace render::art
