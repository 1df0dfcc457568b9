/*
 * Draws sprites by name into memory surfaces and judges them by their pixels, with no stored
 * reference pictures. Small helpers read single pixels and measure runs of opaque ones, and the
 * shape tests build on them to tell heads from tails and rails from rungs. Other tests pin the
 * exact list of fixed names, the grammar of names that carry a length, the native sizes and the
 * numbering of the board. Surfaces are owned by a smart pointer that frees them through SDL.
 */
#include "platform/render/SpriteRecipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The caller owns the surface. A name that cannot be drawn yields an empty pointer, which the
// tests compare with nullptr, and the deleter does not run for it.
SurfacePtr Draw(const std::string& name) {
    return SurfacePtr(render::CreateSpriteSurface(name), SDL_FreeSurface);
}

// Expects 4 bytes per pixel and coordinates inside the surface; nothing is checked here. Rows are
// stepped by pitch, since SDL may pad them beyond w * 4. The copied value depends on the byte
// order of the machine, so the tests use it just for equality.
uint32_t PixelAt(const SDL_Surface* s, int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    return v;
}

// RGBA32 names the order of bytes in memory, so alpha is the fourth byte on any machine.
uint8_t AlphaAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

// Compares each pixel with the top left one, alpha included, so the surface needs at least one
// pixel.
bool SingleColour(const SDL_Surface* s) {
    uint32_t first = PixelAt(s, 0, 0);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (PixelAt(s, x, y) != first)
                return false;
    return true;
}

// Widest run of clearly visible pixels in the rows [y0, y1).
int WidestOpaqueRun(const SDL_Surface* s, int y0, int y1) {
    int widest = 0;
    for (int y = y0; y < y1; ++y) {
        // Starts afresh on each row, so a run cannot carry on from the right edge to the next left
        // edge.
        int run = 0;
        for (int x = 0; x < s->w; ++x) {
            run = AlphaAt(s, x, y) > 128 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

// Counts the separate opaque stretches in one row by their left edges. Alphas 0, 255, 255, 0, 255
// give 2. A stretch that touches the left border counts too, because the scan starts outside.
int OpaqueRuns(const SDL_Surface* s, int y) {
    int runs = 0;
    bool in = false;
    for (int x = 0; x < s->w; ++x) {
        bool opaque = AlphaAt(s, x, y) > 128;
        if (opaque && !in)
            ++runs;
        in = opaque;
    }
    return runs;
}

class FixedSprite : public testing::TestWithParam<std::string> {};

TEST_P(FixedSprite, DrawsARealPicture) {
    const std::string& name = GetParam();
    EXPECT_TRUE(render::IsSpriteName(name));
    SurfacePtr s = Draw(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_GT(s->w, 0);
    EXPECT_GT(s->h, 0);
    // Two names are meant to be flat: white must be opaque with full red, and chess_S_Free fully
    // transparent. The other names must show at least two different pixels.
    if (name == "white") {
        EXPECT_TRUE(SingleColour(s.get()));
        EXPECT_EQ(AlphaAt(s.get(), 0, 0), 255);
        EXPECT_EQ(static_cast<const uint8_t*>(s->pixels)[0], 255);
    } else if (name == "chess_S_Free") {
        EXPECT_TRUE(SingleColour(s.get()));
        EXPECT_EQ(AlphaAt(s.get(), 0, 0), 0);
    } else {
        EXPECT_FALSE(SingleColour(s.get())) << name << " is one flat colour";
    }
    // Drawing needs surfaces and fonts only, never a display.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllNames, FixedSprite, testing::ValuesIn(render::FixedSpriteNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameterised test, so other characters are replaced. Two
                             // sprite names that became equal this way would clash.
                             std::string id = info.param;
                             for (char& ch : id)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return id;
                         });

TEST(SpriteNames, ListHoldsEveryNameTheGamesUse) {
    std::vector<std::string> expected = {"ring",
                                         "ring_bg",
                                         "chess_square_light",
                                         "chess_square_dark",
                                         "chess_S_Free",
                                         "chess_cell_mask",
                                         "chess_kill_mask",
                                         "chess_frame_mask",
                                         "panel",
                                         "button",
                                         "button_pressed",
                                         "button_green",
                                         "button_green_pressed",
                                         "button_red",
                                         "button_red_pressed",
                                         "coin",
                                         "coins_stack",
                                         "star",
                                         "trophy",
                                         "crown",
                                         "menu_background",
                                         "game_background",
                                         "white",
                                         "circle",
                                         "highlight",
                                         "busy",
                                         "logo_snl",
                                         "logo_chess",
                                         "sound_on",
                                         "sound_off",
                                         "back_arrow",
                                         "close_x"};
    // The numbered families start differently: boards and avatars count from 0, dice from 1. The
    // values just outside these ranges appear in the list of bad names below.
    for (int i = 0; i < 4; ++i) {
        expected.push_back("board_" + std::to_string(i));
        expected.push_back("board_plain_" + std::to_string(i));
        expected.push_back("board_numbers_" + std::to_string(i));
    }
    for (const char* c : {"red", "green", "blue", "yellow"})
        expected.push_back(std::string("token_") + c);
    for (int i = 1; i <= 6; ++i)
        expected.push_back("dice_" + std::to_string(i));
    for (int i = 0; i < 16; ++i)
        expected.push_back("avatar_" + std::to_string(i));
    for (const char* k : {"pawn", "knight", "bishop", "rook", "king", "queen"}) {
        expected.push_back(std::string("piece_white_") + k);
        expected.push_back(std::string("piece_black_") + k);
    }
    for (const char* k : {"Pawn", "Knight", "Bishop", "Rook", "King", "Queen"}) {
        expected.push_back(std::string("chess_S_") + k);
        expected.push_back(std::string("chess_R_") + k);
    }
    std::vector<std::string> names = render::FixedSpriteNames();
    std::set<std::string> listed(names.begin(), names.end());
    // A set as large as the list proves that no name is listed twice. With each expected name
    // found and the totals equal at the end, the two lists then hold the same names, so a new
    // sprite must be added here as well.
    EXPECT_EQ(listed.size(), names.size()) << "duplicate names";
    for (const std::string& name : expected)
        EXPECT_TRUE(listed.count(name)) << name;
    EXPECT_EQ(names.size(), expected.size());
}

TEST(SpriteNames, UnknownAndMalformedNamesGiveNothing) {
    // The length must be plain digits with no sign, space, fraction or leading zero. 49 and 3001
    // are refused for their size, and the last entry does not fit in 32 bits. A ladder takes a
    // length alone, whereas both snake forms also need a variant, where 10 is already too high.
    const char* bad[] = {"",
                         "board_4",
                         "dice_0",
                         "dice_7",
                         "avatar_16",
                         "Token_red",
                         "chess_S_Pawnx",
                         "ladder",
                         "ladder/",
                         "ladder/abc",
                         "ladder/-5",
                         "ladder/+350",
                         "ladder/0",
                         "ladder/49",
                         "ladder/3001",
                         "ladder/0350",
                         "ladder/35.0",
                         "ladder/ 350",
                         "ladder/350 ",
                         "ladder/350/1",
                         "snake/350",
                         "snake/350/10",
                         "snake/350/-1",
                         "snake/350/a",
                         "snake//1",
                         "snake/350/1/2",
                         "snake_eating/350",
                         "Snake/350/1",
                         "ladder/99999999999"};
    for (const char* name : bad) {
        // The check by name and the drawing must agree, or a caller that asks first would still
        // end up without a surface.
        EXPECT_FALSE(render::IsSpriteName(name)) << name;
        EXPECT_EQ(Draw(name), nullptr) << name;
    }
}

TEST(SpriteNames, ParametricPiecesScaleWithTheirLength) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The number after the first slash becomes the height, while the width stays at 60 for ladders
    // and 64 for snakes. Length 50 is accepted here and 49 refused above, which fixes the lower
    // limit.
    const Case cases[] = {{"ladder/350", 60, 350},
                          {"ladder/50", 60, 50},
                          {"snake/400/3", 64, 400},
                          {"snake/1270/9", 64, 1270},
                          {"snake_eating/400/0", 64, 400}};
    for (const Case& c : cases) {
        EXPECT_TRUE(render::IsSpriteName(c.name)) << c.name;
        SurfacePtr s = Draw(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->w, c.w) << c.name;
        EXPECT_EQ(s->h, c.h) << c.name;
    }
}

TEST(SpriteShapes, SnakeHeadIsAtTheTopAndOpensToEat) {
    for (int variant = 0; variant < 10; ++variant) {
        std::string name = "snake/500/" + std::to_string(variant);
        SurfacePtr s = Draw(name);
        ASSERT_NE(s, nullptr);
        // With a height of 500, an eighth is 62 rows: the head is measured in rows 0 to 61 and the
        // tail in rows 438 to 499.
        int head = WidestOpaqueRun(s.get(), 0, s->h / 8);
        int tail = WidestOpaqueRun(s.get(), s->h - s->h / 8, s->h);
        EXPECT_GT(head, tail + 8) << name
                                  << ": the wide head belongs at the top, the thin tail at the bottom";
        EXPECT_GT(tail, 0) << name << ": the tail reaches the bottom";
    }
    SurfacePtr idle = Draw("snake/500/4");
    SurfacePtr eating = Draw("snake_eating/500/4");
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(eating, nullptr);
    // Both pictures have the same size, so they are compared pixel by pixel. Differences in the
    // top 60 rows go to the head and those below to the body, where a single changed pixel fails
    // the test.
    int headDiffers = 0, bodyDiffers = 0;
    for (int y = 0; y < idle->h; ++y)
        for (int x = 0; x < idle->w; ++x)
            if (PixelAt(idle.get(), x, y) != PixelAt(eating.get(), x, y))
                (y < 60 ? headDiffers : bodyDiffers)++;
    EXPECT_GT(headDiffers, 100) << "the eating snake opens its mouth";
    EXPECT_EQ(bodyDiffers, 0) << "only the head changes while eating";
}

TEST(SpriteShapes, LadderHasTwoRailsFromFootToTop) {
    SurfacePtr s = Draw("ladder/400");
    ASSERT_NE(s, nullptr);
    int railRows = 0, rungRows = 0, rows = 0;
    // Leaves out 20 rows at each end, so 360 of the 400 rows are classified. More than 180 of them
    // must show two separate rails and more than 30 a joining rung.
    for (int y = 20; y < s->h - 20; ++y, ++rows) {
        int runs = OpaqueRuns(s.get(), y);
        EXPECT_LE(runs, 2) << "row " << y;
        railRows += runs == 2;  // between the rungs only the two rails show
        rungRows += runs == 1;  // a rung joins them
    }
    EXPECT_GT(railRows, rows / 2);
    EXPECT_GT(rungRows, 5 * 6) << "about a rung per third of a block";
    // The rows skipped by the loop are probed here, at column 13 and 8 pixels from either end.
    EXPECT_GT(AlphaAt(s.get(), 13, 8), 128) << "rails reach the top";
    EXPECT_GT(AlphaAt(s.get(), 13, s->h - 8), 128) << "rails reach the foot";
}

TEST(SpriteShapes, BoardBlocksTurnAtEveryRow) {
    struct Case {
        int number;
        int col, rowFromBottom;
    };
    // Numbers run left to right on even rows and right to left on odd ones, counted from 0 at the
    // bottom. For 55, 54 / 10 gives row 5 and remainder 4; the row is odd, so the column is 9 - 4
    // = 5.
    const Case cases[] = {{1, 0, 0},  {10, 9, 0}, {11, 9, 1}, {20, 0, 1},
                          {21, 0, 2}, {55, 5, 5}, {91, 9, 9}, {100, 0, 9}};
    for (const Case& c : cases) {
        SDL_FPoint p = render::BoardBlockCentre(c.number);
        EXPECT_FLOAT_EQ(p.x, render::kBoardSpriteMargin + (c.col + 0.5f) * render::kBoardSpriteBlock)
            << c.number;
        // Pixel rows grow downwards while board rows grow upwards, hence 9 - row. Block 1 is
        // centred 9.5 blocks below the top margin.
        EXPECT_FLOAT_EQ(p.y,
                        render::kBoardSpriteMargin + (9 - c.rowFromBottom + 0.5f) * render::kBoardSpriteBlock)
            << c.number;
    }
    // Two margins and ten blocks must fill the sprite exactly, or the computed centres would drift
    // away from the drawn blocks.
    EXPECT_EQ(render::kBoardSpriteMargin * 2 + 10 * render::kBoardSpriteBlock, render::kBoardSpriteSize);
}

TEST(SpriteShapes, NativeSizes) {
    struct Case {
        const char* name;
        int w, h;
    };
    // Pins exact sizes for a few names, where the test over the fixed names only asks for more
    // than zero.
    const Case cases[] = {{"board_2", 1024, 1024},
                          {"token_blue", 128, 160},
                          {"dice_3", 128, 128},
                          {"ring", 256, 256},
                          {"avatar_7", 256, 256},
                          {"white", 4, 4},
                          {"menu_background", 1080, 1920},
                          {"chess_R_King", 128, 128}};
    for (const Case& c : cases) {
        SurfacePtr s = Draw(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->w, c.w) << c.name;
        EXPECT_EQ(s->h, c.h) << c.name;
    }
}

TEST(SpriteShapes, AvatarsAreStableAndDistinct) {
    std::vector<SurfacePtr> avatars;
    for (int i = 0; i < 16; ++i)
        avatars.push_back(Draw("avatar_" + std::to_string(i)));
    SurfacePtr again = Draw("avatar_5");
    ASSERT_NE(again, nullptr);
    // Compares the raw bytes of two separate drawings, so a picture that depended on random state
    // or on earlier drawings would fail.
    EXPECT_EQ(std::memcmp(again->pixels, avatars[5]->pixels, again->pitch * again->h), 0)
        << "same name, same picture";
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) {
            // Samples every second pixel in both directions, 128 * 128 = 16384 points. More than
            // 4000 must differ, roughly a quarter of the picture, for each of the 120 pairs.
            int differing = 0;
            for (int y = 0; y < 256; y += 2)
                for (int x = 0; x < 256; x += 2)
                    differing += PixelAt(avatars[a].get(), x, y) != PixelAt(avatars[b].get(), x, y);
            EXPECT_GT(differing, 4000) << "avatar_" << a << " and avatar_" << b << " look alike";
        }
}

TEST(SpriteShapes, PiecesOfTheTwoSetsDiffer) {
    SurfacePtr s = Draw("chess_S_Pawn"), r = Draw("chess_R_Pawn");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(r, nullptr);
    // The player's set is light, the opponent's dark: compare the mean brightness of opaque pixels.
    auto brightness = [](const SDL_Surface* p) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < p->h; ++y)
            for (int x = 0; x < p->w; ++x) {
                const uint8_t* px = static_cast<const uint8_t*>(p->pixels) + y * p->pitch + x * 4;
                // Skips the transparent background and soft edges, whose colour says little about
                // the piece.
                if (px[3] < 200)
                    continue;
                sum += px[0] + px[1] + px[2];
                ++n;
            }
        // A picture without opaque pixels yields 0 instead of a division by zero.
        return n ? sum / n : 0.0;
    };
    // Brightness adds three channels and so ranges from 0 to 765. A lead of 100 is about 33 per
    // channel.
    EXPECT_GT(brightness(s.get()), brightness(r.get()) + 100);
}

}  // namespace
