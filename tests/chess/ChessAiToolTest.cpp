// The chess-ai tool, run as a user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/chess/ChessTestPositions.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

ToolRun RunTool(const std::string& arguments, bool withErrors) {
    const std::string command =
        std::string("'") + BG_BIN_DIR + "/chess-ai' " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

TEST(ChessAiToolTest, PrintsTheKnownAnswers) {
    struct Case {
        const char* fen;
        const char* level;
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
        const ToolRun run = RunTool("--fen " + Quoted(c.fen) + " --level " + c.level, false);
        EXPECT_EQ(run.exitCode, 0) << c.fen << " " << c.level;
        EXPECT_EQ(run.output, c.line) << c.fen << " " << c.level;
    }
    // The hard level is the default.
    EXPECT_EQ(RunTool("--fen " + Quoted(Chess::Testing::kAfterKingsPawn), false).output, "7 6 5 5 110\n");
}

TEST(ChessAiToolTest, RefusesBadInputWithExitCodeTwo) {
    struct Case {
        std::string arguments;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"--fen " + Quoted("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "White to move"},
        {"--fen " + Quoted("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP b"), "malformed FEN"},
        {"--fen " + Quoted("not a position"), "malformed FEN"},
        {"--fen " + Quoted("7k/8/8/8/8/8/8/8 b"), "exactly one white king"},
        {"--fen " + Quoted("7k/8/8/8/8/8/8/q3K3 b"), "not to move is in check"},
        {"--fen " + Quoted(Chess::Testing::kAfterKingsPawn) + " --level expert", "expert"},
        {"--level easy", "--fen"},
        {"--fen " + Quoted(Chess::Testing::kAfterKingsPawn) + " --depth 9", "depth"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments, true);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST(ChessAiToolTest, SaysWhenBlackHasNoMove) {
    const ToolRun run =
        RunTool("--fen " + Quoted("7K/8/8/8/8/8/pppppppp/kbbbbbbb b - - 0 1"), true);  // all boxed in
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Black has no move"), std::string::npos) << run.output;
}

TEST(ChessAiToolTest, HelpDescribesTheOptions) {
    const ToolRun run = RunTool("--help", false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--fen"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--level"), std::string::npos) << run.output;
}

}  // namespace
