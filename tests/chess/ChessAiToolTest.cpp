// The chess-ai tool, run as a user runs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chess/ChessTestPositions.h"
#include "tests/support/ChildProcess.h"

namespace {

using testsupport::RunResult;

// Standard output alone, or with the errors merged into it.
RunResult RunTool(const std::vector<std::string>& args, bool withErrors) {
    testsupport::RunOptions options;
    // Tests of exact output keep errors apart, so the text compared is standard output alone.
    // Tests that look for a message merge the two streams.
    options.mergeOutput = withErrors;
    return testsupport::RunBinary(testsupport::BuiltBinary("chess-ai"), args, options);
}

TEST(ChessAiToolTest, PrintsTheKnownAnswers) {
    struct Case {
        const char* fen;
        const char* level;
        // Source row and column, target row and column, then the value: "7 6 5 5 110" moves the
        // knight from g8 to f6.
        const char* line;
    };
    const std::vector<Case> cases = {
        {Chess::Testing::kAfterKingsPawn, "easy", "6 0 4 0 0\n"},
        {Chess::Testing::kAfterKingsPawn, "medium", "6 0 5 0 0\n"},
        {Chess::Testing::kAfterKingsPawn, "hard", "7 6 5 5 110\n"},
        {Chess::Testing::kAfterQueensPawn, "easy", "6 0 5 0 0\n"},
        {Chess::Testing::kAfterQueensPawn, "medium", "6 0 5 0 0\n"},
        {Chess::Testing::kAfterQueensPawn, "hard", "7 1 5 2 110\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunTool({"--fen", c.fen, "--level", c.level}, false);
        EXPECT_EQ(run.exitCode, 0) << c.fen << " " << c.level;
        // The whole output must match, newline included, so an extra line would fail.
        EXPECT_EQ(run.out, c.line) << c.fen << " " << c.level;
    }
    // The hard level is the default.
    EXPECT_EQ(RunTool({"--fen", Chess::Testing::kAfterKingsPawn}, false).out, "7 6 5 5 110\n");
}

TEST(ChessAiToolTest, RefusesBadInputWithExitCodeTwo) {
    struct Case {
        std::vector<std::string> arguments;
        // A fragment to find in the merged output, so the rest of the wording may change.
        const char* message;
    };
    // A placement and a side to move are enough to parse: "7k/8/8/8/8/8/8/8 b" gets as far as the
    // king count. The second case fails earlier because it has seven rows. In the check case, the
    // queen on a1 attacks the king on e1 along an empty row while Black is to move.
    const std::vector<Case> cases = {
        {{"--fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}, "White to move"},
        {{"--fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP b"}, "malformed FEN"},
        {{"--fen", "not a position"}, "malformed FEN"},
        {{"--fen", "7k/8/8/8/8/8/8/8 b"}, "exactly one white king"},
        {{"--fen", "7k/8/8/8/8/8/8/q3K3 b"}, "not to move is in check"},
        {{"--fen", Chess::Testing::kAfterKingsPawn, "--level", "expert"}, "expert"},
        {{"--level", "easy"}, "--fen"},
        {{"--fen", Chess::Testing::kAfterKingsPawn, "--depth", "9"}, "depth"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunTool(c.arguments, true);
        EXPECT_EQ(run.exitCode, 2) << testsupport::CommandLine(c.arguments) << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << testsupport::CommandLine(c.arguments) << "\n"
                                                              << run.out;
    }
}

TEST(ChessAiToolTest, SaysWhenBlackHasNoMove) {
    const RunResult run = RunTool({"--fen", "7K/8/8/8/8/8/pppppppp/kbbbbbbb b - - 0 1"}, true);  // all boxed in
    // The position is valid but has no answer, so the code is 1, distinct from the 2 for refused
    // input.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Black has no move"), std::string::npos) << run.out;
}

TEST(ChessAiToolTest, HelpDescribesTheOptions) {
    // Help works without the otherwise required --fen, and must appear on standard output because
    // errors are not merged here.
    const RunResult run = RunTool({"--help"}, false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--fen"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--level"), std::string::npos) << run.out;
}

}  // namespace
