/*
 * Turns a sprite name into a drawn picture. FixedRecipes holds a table from plain names to drawing
 * closures, and ParametricRecipe builds a closure on the spot for slash-separated names that carry
 * a length. CreateSpriteSurface tries the table first and then the parser, runs the closure it
 * finds and converts the canvas to an SDL surface. IsSpriteName follows the same two steps without
 * drawing, so the two agree on which names are known. The table is the only shared state, and it
 * does not change once built.
 */
#include "platform/render/SpriteRecipes.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>

#include "platform/render/art/AvatarArt.h"
#include "platform/render/art/BackgroundArt.h"
#include "platform/render/art/BasicArt.h"
#include "platform/render/art/BoardArt.h"
#include "platform/render/art/ChessArt.h"
#include "platform/render/art/DiceArt.h"
#include "platform/render/art/LadderArt.h"
#include "platform/render/art/LogoArt.h"
#include "platform/render/art/RewardArt.h"
#include "platform/render/art/SnakeArt.h"
#include "platform/render/art/TokenArt.h"
#include "platform/render/art/UiArt.h"

namespace render {

namespace {

using art::Canvas;
using Recipe = std::function<Canvas()>;

// The table is filled once, on the first call, by a lambda that is run on the spot; C++ makes that
// initialisation safe against concurrent first calls. Filling it draws nothing, since it only
// stores closures. Loop values are captured by copy because the closures outlive the loops and the
// local arrays.
const std::map<std::string, Recipe>& FixedRecipes() {
    static const std::map<std::string, Recipe> recipes = [] {
        std::map<std::string, Recipe> r;
        for (int i = 0; i < art::kBoardThemes; ++i) {
            r["board_" + std::to_string(i)] = [i] { return art::DrawBoard(i); };
            r["board_plain_" + std::to_string(i)] = [i] { return art::DrawBoard(i, false); };
            r["board_numbers_" + std::to_string(i)] = [i] { return art::DrawBoardNumbers(i); };
        }
        const std::pair<const char*, uint32_t> tokens[] = {
            {"red", 0xF03E3E}, {"green", 0x37B24D}, {"blue", 0x1C7ED6}, {"yellow", 0xFAB005}};
        for (auto [colour, rgb] : tokens)
            r[std::string("token_") + colour] = [rgb] { return art::DrawToken(art::Hex(rgb)); };
        for (int v = 1; v <= 6; ++v)
            r["dice_" + std::to_string(v)] = [v] { return art::DrawDice(v); };
        r["ring"] = art::DrawRing;
        r["ring_bg"] = art::DrawRingBackground;
        r["white"] = art::DrawWhite;
        r["circle"] = art::DrawCircle;
        r["highlight"] = art::DrawHighlight;
        r["busy"] = art::DrawBusy;
        r["panel"] = art::DrawPanel;
        using art::ButtonStyle;
        const std::pair<const char*, ButtonStyle> buttons[] = {{"button", ButtonStyle::Blue},
                                                               {"button_green", ButtonStyle::Green},
                                                               {"button_red", ButtonStyle::Red}};
        // Two entries per style: "button_red" gives "button_red" and "button_red_pressed". The
        // shared "button" prefix is what SpriteSliceBorder tests for, so a new style named this
        // way gets its border there too.
        for (auto [base, style] : buttons) {
            r[base] = [style] { return art::DrawButton(style, false); };
            r[std::string(base) + "_pressed"] = [style] { return art::DrawButton(style, true); };
        }
        using art::IconKind;
        r["sound_on"] = [] { return art::DrawIconButton(IconKind::SoundOn); };
        r["sound_off"] = [] { return art::DrawIconButton(IconKind::SoundOff); };
        r["back_arrow"] = [] { return art::DrawIconButton(IconKind::BackArrow); };
        r["close_x"] = [] { return art::DrawIconButton(IconKind::CloseX); };
        using art::ChessKind;
        using art::ChessSet;
        const std::pair<const char*, ChessKind> kinds[] = {
            {"Pawn", ChessKind::Pawn}, {"Knight", ChessKind::Knight}, {"Bishop", ChessKind::Bishop},
            {"Rook", ChessKind::Rook}, {"King", ChessKind::King},     {"Queen", ChessKind::Queen}};
        // One word serves two spellings: "Pawn" stays capitalised in "chess_S_Pawn" and
        // "chess_R_Pawn", while its lower-case copy makes "piece_white_pawn" and
        // "piece_black_pawn".
        for (auto [word, kind] : kinds) {
            std::string lower = word;
            lower[0] = static_cast<char>(std::tolower(lower[0]));
            r["piece_white_" + lower] = [kind] { return art::DrawChessPiece(ChessSet::White, kind); };
            r["piece_black_" + lower] = [kind] { return art::DrawChessPiece(ChessSet::Black, kind); };
            r[std::string("chess_S_") + word] = [kind] {
                return art::DrawChessPiece(ChessSet::Player, kind);
            };
            // Black's pieces of the game on one device read as black.
            r[std::string("chess_R_") + word] = [kind] { return art::DrawChessPiece(ChessSet::Black, kind); };
        }
        r["chess_square_light"] = [] { return art::DrawChessSquare(true); };
        r["chess_square_dark"] = [] { return art::DrawChessSquare(false); };
        r["chess_S_Free"] = art::DrawChessEmpty;
        r["chess_cell_mask"] = art::DrawChessCellMask;
        r["chess_kill_mask"] = art::DrawChessKillMask;
        r["chess_frame_mask"] = art::DrawChessFrameMask;
        for (int i = 0; i < art::kAvatarCount; ++i)
            r["avatar_" + std::to_string(i)] = [i] { return art::DrawAvatar(i); };
        r["menu_background"] = art::DrawMenuBackground;
        r["game_background"] = art::DrawGameBackground;
        r["logo_snl"] = art::DrawSnakesAndLaddersLogo;
        r["logo_chess"] = art::DrawChessLogo;
        r["coin"] = art::DrawCoin;
        r["coins_stack"] = art::DrawCoinsStack;
        r["star"] = art::DrawStar;
        r["trophy"] = art::DrawTrophy;
        r["crown"] = art::DrawCrown;
        return r;
    }();
    return recipes;
}

// Pieces span at least half a block and at most 30 blocks (longer than any board diagonal).
constexpr int kMinPieceLength = 50;
constexpr int kMaxPieceLength = 3000;

// Parses a decimal integer that is the whole text (no sign, no spaces, no leading zeros but "0").
bool ParseNumber(const std::string& text, int& value) {
    // Six digits at most keeps the value below 1,000,000, so it fits an int. Refusing leading
    // zeros leaves one spelling per number: "050" fails where "50" passes.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0'))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "12a"
    // would pass as 12 without the check that it reached the end.
    return ec == std::errc() && end == text.data() + text.size();
}

// Keeps empty parts, so "ladder/" gives "ladder" and "", and ParseNumber then refuses the empty
// text. The result has at least one part, even for an empty name.
std::vector<std::string> Split(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // For the last part slash is npos, which makes the count huge; substr cuts it to the rest
        // of the text.
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// "ladder/L", "snake/L/S" and "snake_eating/L/S"; false when the name is none of them.
bool ParametricRecipe(const std::string& name, Recipe& recipe) {
    if (name.find('/') == std::string::npos)
        return false;
    std::vector<std::string> parts = Split(name);
    int length = 0, variant = 0;
    // The length is checked before a recipe exists, which bounds the height of the surface a name
    // can ask for. The size test comes first so that parts[1] is there to read.
    if (parts.size() < 2 || !ParseNumber(parts[1], length) || length < kMinPieceLength ||
        length > kMaxPieceLength)
        return false;
    // Multiplying before dividing keeps parts of a block: 250 gives 250 pixels, whereas 250 / 100
    // first would leave only 2 blocks.
    int pixels = length * kSpritePixelsPerBlock / 100;
    if (parts[0] == "ladder" && parts.size() == 2) {
        recipe = [pixels] { return art::DrawLadder(pixels); };
        return true;
    }
    bool eating = parts[0] == "snake_eating";
    // The part count must match exactly, so "ladder/250/1" and "snake/250" are both refused. The
    // variant is parsed only once the kind and the count fit.
    if ((parts[0] == "snake" || eating) && parts.size() == 3 && ParseNumber(parts[2], variant) &&
        variant >= 0 && variant < art::kSnakeVariants) {
        recipe = [pixels, variant, eating] { return art::DrawSnake(pixels, variant, eating); };
        return true;
    }
    return false;
}

}  // namespace

// Odd rows, counted from 0 at the bottom, run right to left, so their column is mirrored. Block 1
// has row 0, column 0 and lands at (80, 944); block 11 has row 1, column 0 mirrored to 9, and
// lands at (944, 848), straight above block 10. The number is not range-checked here.
SDL_FPoint BoardBlockCentre(int number) {
    int index = number - 1;
    int row = index / 10, col = index % 10;
    if (row % 2 == 1)
        col = 9 - col;
    float x = kBoardSpriteMargin + (col + 0.5f) * kBoardSpriteBlock;
    float y = kBoardSpriteMargin + (9 - row + 0.5f) * kBoardSpriteBlock;
    return {x, y};
}

SDL_Surface* CreateSpriteSurface(const std::string& name) {
    const auto& fixed = FixedRecipes();
    auto it = fixed.find(name);
    if (it != fixed.end())
        return it->second().ToSurface();
    Recipe recipe;
    if (ParametricRecipe(name, recipe))
        return recipe().ToSurface();
    return nullptr;
}

// The recipe is built but not run, so the test costs a lookup and some parsing, not a drawing.
bool IsSpriteName(const std::string& name) {
    Recipe recipe;
    return FixedRecipes().count(name) > 0 || ParametricRecipe(name, recipe);
}

// Names come out in the map's byte order, so "avatar_10" precedes "avatar_2". Ladder and snake
// names are not listed, as they exist only by pattern.
std::vector<std::string> FixedSpriteNames() {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : FixedRecipes())
        names.push_back(name);
    return names;
}

// A list kept by hand: other names, unknown ones included, give false. If either background's
// recipe starts to draw text, its name must leave this list.
bool SpriteDrawsWithoutText(const std::string& name) {
    return name == "menu_background" || name == "game_background";
}

// rfind with position 0 can only match at the start, which makes it a prefix test covering the
// pressed and coloured buttons. The name is not checked against the table.
int SpriteSliceBorder(const std::string& name) {
    return name == "panel" || name.rfind("button", 0) == 0 ? 48 : 0;
}

}  // namespace render
