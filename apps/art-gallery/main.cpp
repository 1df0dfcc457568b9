// Writes every sprite as PNG, a contact sheet gallery.png and every sound clip as WAV, so the art
// can be reviewed by eye and ear outside the game.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/SoundSynth.h"
#include "platform/render/SpriteRecipes.h"
#include "platform/render/art/BoardArt.h"
#include "platform/render/art/LadderArt.h"
#include "platform/render/art/SnakeArt.h"
#include "platform/render/art/TokenArt.h"

namespace {

// Added to the fixed sprite names on a full run. With --only this list plays no part, and other
// numbered names can be asked for.
const std::vector<std::string> kParametricSamples = {
    "ladder/250",  "ladder/420",  "ladder/700",   "snake/300/0",        "snake/450/1",
    "snake/600/2", "snake/800/3", "snake/1000/4", "snake/350/5",        "snake/500/6",
    "snake/650/7", "snake/900/8", "snake/1270/9", "snake_eating/450/1", "snake_eating/600/2"};

// A slash in a sprite name would point to a subfolder that is not created, so "snake/300/0" is
// written as snake_300_0.png.
std::string FileNameFor(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Holds a plain pointer; main frees the surfaces once the contact sheet is written.
struct Drawn {
    std::string name;
    SDL_Surface* surface;
};

// Contact sheet: every sprite fitted into a labelled cell on a checker that shows transparency.
bool WriteContactSheet(const std::vector<Drawn>& sprites, const std::string& path, int cell, int columns,
                       float zoom) {
    const int label = 22;
    // Rounds up so that a partly filled last row still gets space: 25 sprites in 10 columns give
    // (25 + 9) / 10 = 3 rows.
    int rows = (static_cast<int>(sprites.size()) + columns - 1) / columns;
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, columns * cell, rows * (cell + label), 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet)
        return false;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 40, 44, 52, 255));
    if (!TTF_WasInit())
        TTF_Init();
    // If the font is missing here, the sheet is still written, only without labels.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Cells fill row by row, and each row is taller by the label strip. With 10 columns and a
        // cell of 168, sprite 13 lands in column 3, row 1, at x = 504 and y = 190.
        int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * (cell + label);
        for (int y = 0; y < cell; y += 12)
            for (int x = 0; x < cell; x += 12) {
                SDL_Rect r{cx + x, cy + y, 12, 12};
                // Neighbouring tiles alternate: (0, 0) gives 0 and is light, (12, 0) gives 1 and
                // is dark, (12, 12) gives 2 and is light again.
                bool dark = ((x + y) / 12) % 2;
                SDL_FillRect(sheet, &r,
                             SDL_MapRGBA(sheet->format, dark ? 90 : 120, dark ? 94 : 124, 104, 255));
            }
        SDL_Surface* src = sprites[i].surface;
        // Fits the longer side into the cell less a margin of 4 pixels on both sides, but enlarges
        // no further than zoom. In a cell of 168, a sprite of 160 by 320 gets scale 160 / 320 =
        // 0.5 and becomes 80 by 160; one of 40 by 20 keeps its size at zoom 1.
        float scale = std::min(zoom, (cell - 8) / static_cast<float>(std::max(src->w, src->h)));
        // At least one pixel, because a very thin sprite could otherwise shrink to a width or
        // height of zero.
        int w = std::max(1, static_cast<int>(src->w * scale)),
            h = std::max(1, static_cast<int>(src->h * scale));
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_SoftStretchLinear(src, nullptr, scaled, nullptr);
        // Blending lets the checker show through the transparent parts.
        SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{cx + (cell - w) / 2, cy + (cell - h) / 2, w, h};
        SDL_BlitSurface(scaled, nullptr, sheet, &dst);
        SDL_FreeSurface(scaled);
        if (font) {
            SDL_Surface* text =
                TTF_RenderUTF8_Blended(font, sprites[i].name.c_str(), SDL_Color{230, 230, 230, 255});
            if (text) {
                SDL_Rect t{cx + 4, cy + cell + 4, text->w, text->h};
                SDL_BlitSurface(text, nullptr, sheet, &t);
                SDL_FreeSurface(text);
            }
        }
    }
    if (font)
        TTF_CloseFont(font);
    bool ok = IMG_SavePNG(sheet, path.c_str()) == 0;
    SDL_FreeSurface(sheet);
    return ok;
}

// A board with pieces laid between blocks the way the renderer places them (top of the sprite on the
// upper block, bottom on the lower one), to judge how the art works together.
bool WriteBoardPreview(const std::string& path) {
    using render::art::Canvas;
    Canvas board = render::art::DrawBoard(0);
    // Anchors the top middle of the piece at the upper block's centre, then turns and scales it so
    // that its bottom reaches the lower one. The two blocks must differ, since the distance
    // between them is a divisor.
    auto place = [&](const Canvas& piece, int lower, int upper) {
        SDL_FPoint lo = render::BoardBlockCentre(lower), hi = render::BoardBlockCentre(upper);
        float dx = lo.x - hi.x, dy = lo.y - hi.y, len = std::sqrt(dx * dx + dy * dy);
        // Zero when the lower block is straight below. With the lower block straight to the right,
        // dx / len is 1 and dy is 0, which gives minus 90 degrees.
        float angle = std::atan2(-dx / len, dy / len);
        // Makes up for the length having been cut to a whole number of pixels when the piece was
        // drawn.
        float scale = len / piece.Height();
        board.DrawTransformed(piece, {piece.Width() / 2.0f, 0}, {hi.x, hi.y}, angle, scale);
    };
    // Turns the distance between two block centres into blocks, then into sprite pixels, so a
    // piece is drawn at about its natural length and not stretched from a fixed one.
    auto length = [](int a, int b) {
        SDL_FPoint p = render::BoardBlockCentre(a), q = render::BoardBlockCentre(b);
        float blocks = std::hypot(p.x - q.x, p.y - q.y) / render::kBoardSpriteBlock;
        return static_cast<int>(blocks * render::kSpritePixelsPerBlock);
    };
    // Each pair is the lower block, then the upper one, the order place expects.
    const int ladders[][2] = {{4, 25}, {13, 46}, {33, 49}, {42, 63}, {50, 69}, {62, 81}, {74, 92}};
    // Here the upper block comes first, so the call below swaps the two. The third number goes to
    // DrawSnake as its second argument.
    const int snakes[][3] = {{27, 5, 0},  {40, 3, 3},  {54, 31, 1}, {66, 45, 5},
                             {76, 58, 2}, {89, 53, 6}, {99, 41, 7}, {97, 86, 4}};
    for (const auto& l : ladders)
        place(render::art::DrawLadder(length(l[0], l[1])), l[0], l[1]);
    for (const auto& sn : snakes)
        place(render::art::DrawSnake(length(sn[0], sn[1]), sn[2], false), sn[1], sn[0]);
    const uint32_t tokens[] = {0xF03E3E, 0x37B24D, 0x1C7ED6, 0xFAB005};
    const int at[] = {1, 18, 36, 57};
    // The two arrays run in parallel: token i stands on block at[i].
    for (int i = 0; i < 4; ++i) {
        SDL_FPoint p = render::BoardBlockCentre(at[i]);
        render::art::PaintToken(board, p.x, p.y + 30, 80, render::art::Hex(tokens[i]));
    }
    SDL_Surface* s = board.ToSurface();
    bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Draws every procedural sprite as PNG (plus a contact sheet gallery.png) and writes every "
        "synthesised sound clip as WAV, for review."};
    std::string out = "art-gallery";
    std::vector<std::string> only;
    bool noSounds = false, noSprites = false;
    int repeat = 1, cell = 168, columns = 10;
    float zoom = 1.0f;
    app.add_option("--out", out, "Folder to write into (created when missing)")->capture_default_str();
    app.add_option("--only", only, "Draw only these sprite or clip names");
    // At least 1, so that the drawing loop runs and the fastest time is a real one.
    app.add_option("--repeat", repeat, "Draw each sprite this many times and report the fastest")
        ->check(CLI::Range(1, 1000));
    // The lower bound keeps the space left after the 8-pixel margin positive, at least 24.
    app.add_option("--cell", cell, "Cell size of the contact sheet in pixels")->check(CLI::Range(32, 2048));
    // Zero must be refused, as the sheet divides by the number of columns.
    app.add_option("--columns", columns, "Columns of the contact sheet")->check(CLI::Range(1, 100));
    app.add_option("--zoom", zoom, "Largest enlargement of a sprite on the contact sheet")
        ->check(CLI::Range(0.1, 16.0));
    app.add_flag("--no-sounds", noSounds, "Skip the sound clips");
    app.add_flag("--no-sprites", noSprites, "Skip the sprites");
    // Returns from main by itself after --help or a bad option, before anything is written.
    CLI11_PARSE(app, argc, argv);

    std::error_code ec;
    // A folder that already exists is no error; existing files of the same names are overwritten.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "art-gallery: cannot create folder %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };

    int failures = 0;
    if (!noSprites) {
        std::vector<std::string> names = render::FixedSpriteNames();
        names.insert(names.end(), kParametricSamples.begin(), kParametricSamples.end());
        if (!only.empty()) {
            // Exactly the names asked for, parametric ones included; clip names are handled below.
            names.clear();
            std::vector<std::string> clips = render::ClipNames();
            // A name that is not a clip counts as a sprite, so a misspelt one is reported below as
            // having no sprite and makes the exit code 1.
            for (const std::string& name : only)
                if (std::find(clips.begin(), clips.end(), name) == clips.end())
                    names.push_back(name);
        }
        std::vector<Drawn> drawn;
        for (const std::string& name : names) {
            if (!wanted(name))
                continue;
            SDL_Surface* s = nullptr;
            double ms = 1e30;
            for (int i = 0; i < repeat; ++i) {
                // Only the last drawing is kept; the earlier ones are freed here so that repeats
                // do not pile up.
                if (s)
                    SDL_FreeSurface(s);
                auto start = std::chrono::steady_clock::now();
                s = render::CreateSpriteSurface(name);
                auto elapsed = std::chrono::steady_clock::now() - start;
                // The fastest run is reported, because it is the least disturbed by other work on
                // the machine.
                ms = std::min(ms, std::chrono::duration<double, std::milli>(elapsed).count());
            }
            if (!s) {
                std::fprintf(stderr, "art-gallery: no sprite for %s\n", name.c_str());
                ++failures;
                continue;
            }
            std::string path = out + "/" + FileNameFor(name) + ".png";
            if (IMG_SavePNG(s, path.c_str()) != 0) {
                std::fprintf(stderr, "art-gallery: cannot write %s: %s\n", path.c_str(), IMG_GetError());
                // The sprite was drawn even though its file could not be written, so it still goes
                // on the contact sheet.
                ++failures;
            }
            std::printf("sprite %-24s %5dx%-5d %7.2f ms\n", name.c_str(), s->w, s->h, ms);
            drawn.push_back({name, s});
        }
        if (!drawn.empty() && !WriteContactSheet(drawn, out + "/gallery.png", cell, columns, zoom)) {
            std::fprintf(stderr, "art-gallery: cannot write %s/gallery.png\n", out.c_str());
            ++failures;
        }
        // Not before this point, as the contact sheet reads these same surfaces.
        for (Drawn& d : drawn)
            SDL_FreeSurface(d.surface);
        // The preview uses its own fixed set of pieces, so it is made only on a full run.
        if (only.empty() && !WriteBoardPreview(out + "/board_preview.png")) {
            std::fprintf(stderr, "art-gallery: cannot write %s/board_preview.png\n", out.c_str());
            ++failures;
        }
    }
    if (!noSounds) {
        for (const std::string& name : render::ClipNames()) {
            if (!wanted(name))
                continue;
            auto start = std::chrono::steady_clock::now();
            std::vector<int16_t> pcm = render::SynthesizeClip(name);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::string path = out + "/" + name + ".wav";
            if (!render::WriteWav(path, pcm, 44100)) {
                std::fprintf(stderr, "art-gallery: cannot write %s\n", path.c_str());
                ++failures;
            }
            // The length follows from one sample per 1/44100 s: 22050 samples are 0.50 s.
            std::printf("clip   %-24s %6.2f s %7.2f ms\n", name.c_str(), pcm.size() / 44100.0, ms);
        }
    }
    // The font library is started only by the contact sheet, so a run without sprites has nothing
    // to shut down.
    if (TTF_WasInit())
        TTF_Quit();
    // One failure does not stop the run; the remaining files are still written and the exit code
    // tells that something went wrong.
    return failures == 0 ? 0 : 1;
}
