// chess-ai: the offline computer player's answer for one position.
//   chess-ai --fen FEN [--level easy|medium|hard]
// prints "ORIGIN_ROW ORIGIN_COLUMN TARGET_ROW TARGET_COLUMN VALUE" (row 0 is rank 1, column 0 file a).
// Exit codes: 0 answered, 1 Black has no move, 2 bad command line or position.

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <string>

#include "chess/AI_Script.h"
#include "chess/FenPosition.h"
#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"

namespace {

// Answers one position in a single pass: parse the options, read and check the FEN, set the
// engine's static settings for the chosen level, search once and print the move. Each check
// returns early with its own message on stderr, so stdout carries the answer line only when a move
// was found. The position must be parsed before it is tested for playability and side to move, and
// the statics must be set before the search.
constexpr int kBadInput = 2;
constexpr int kNoMove = 1;

struct Level {
    int depth;
    bool hard;
};

// The keys must match the names IsMember accepts for --level. Medium and hard search equally deep
// and differ only in the flag.
const std::map<std::string, Level> kLevels = {
    {"easy", {2, false}},
    {"medium", {3, false}},
    {"hard", {3, true}},
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Prints the offline computer player's move for a position with Black to move, as\n"
        "ORIGIN_ROW ORIGIN_COLUMN TARGET_ROW TARGET_COLUMN VALUE (row 0 is rank 1, column 0 is file a;\n"
        "VALUE is the search's score for Black). Exit codes: 0 answered, 1 Black has no move,\n"
        "2 bad command line or position.",
        "chess-ai"};
    std::string fen;
    std::string level = "hard";
    app.add_option("--fen", fen,
                   "the position in FEN; Black must be to move (castling and en passant ignored)")
        ->required();
    app.add_option("--level", level, "easy (2 plies), medium (3 plies) or hard (3 plies, positional scoring)")
        ->check(CLI::IsMember({"easy", "medium", "hard"}))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 for --help. Other codes become 2,
        // which keeps 1 free to mean that Black has no move.
        const int code = app.exit(e);
        return code == 0 ? 0 : kBadInput;
    }

    Chess::FenPosition position;
    std::string error;
    if (!Chess::FenPosition::Parse(fen, position, error)) {
        std::cerr << "chess-ai: malformed FEN: " << error << "\n";
        return kBadInput;
    }
    if (!position.Playable(error)) {
        std::cerr << "chess-ai: not a position of a game: " << error << "\n";
        return kBadInput;
    }
    if (position.sideToMove != Chess::eTeam::BLACK) {
        std::cerr << "chess-ai: the position has White to move; the computer player only plays Black\n";
        return kBadInput;
    }

    // The same statics a game sets before the computer's first move.
    const Level chosen = kLevels.at(level);
    Chess::AI_Script::Depth = chosen.depth;
    Chess::GameManager::isHard = chosen.hard;
    Chess::GamePlayManager::PieceCounts = Chess::GamePlayManager::kStartingPieceCounts;

    // Neither the level nor its depth is passed as an argument, so the choice acts only through
    // the statics set above.
    const Chess::SearchResult result =
        Chess::AI_Script::Search(position.state, Chess::SearchSettings::Current());
    if (!result.hasMove) {
        std::cerr << "chess-ai: Black has no move in this position\n";
        return kNoMove;
    }
    std::cout << result.move.origin.row << ' ' << result.move.origin.column << ' ' << result.move.target.row
              << ' ' << result.move.target.column << ' ' << result.value << '\n';
    return 0;
}
