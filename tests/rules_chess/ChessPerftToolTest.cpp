// Runs the chess-perft binary as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

using testsupport::RunResult;

// Standard output and errors together.
RunResult RunPerft(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::RunBinary(testsupport::BuiltBinary("chess-perft"), args, options);
}

TEST(ChessPerftTool, CountsFromTheInitialPositionOrAFen) {
    RunResult run = RunPerft({"--startpos", "--depth", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "8902\n");

    run = RunPerft({"--fen", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "--depth", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "191\n");
}

TEST(ChessPerftTool, DivideListsEachFirstMoveThenTheTotal) {
    const RunResult run = RunPerft({"--startpos", "--depth", "2", "--divide"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.substr(0, 9), "a2a3: 20\n");  // generation order: squares in index order
    EXPECT_NE(run.out.find("e2e4: 20\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("g1f3: 20\n"), std::string::npos) << run.out;
    const std::string ending = "\n\n400\n";
    ASSERT_GE(run.out.size(), ending.size());
    EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending);
    int lines = 0;
    for (const char c : run.out) {
        lines += c == '\n';
    }
    EXPECT_EQ(lines, 22);  // 20 moves, a blank line, the total
}

TEST(ChessPerftTool, BadInputIsAClearErrorWithExitCodeTwo) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "--depth", "2"}, "malformed FEN"},
        {{"--fen", "not a position", "--depth", "1"}, "malformed FEN"},
        {{"--depth", "2"}, "--fen FEN or --startpos"},
        {{"--startpos"}, "--depth"},
        {{"--startpos", "--depth", "-1"}, "--depth"},
        {{"--startpos", "--depth", "20"}, "--depth"},
        {{"--startpos", "--depth", "8"}, "--depth"},
        {{"--startpos", "--fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "--depth", "1"}, "excludes"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunPerft(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << testsupport::CommandLine(c.arguments) << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << testsupport::CommandLine(c.arguments) << "\n"
                                                              << run.out;
    }
}

// A deep count says how far it has got on stderr after each first move; the count itself stays alone on
// stdout (here merged), on the last line.
TEST(ChessPerftTool, DeepCountsReportProgressAfterEachFirstMove) {
    const RunResult run = RunPerft({"--fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "--depth", "6"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    size_t lines = 0;
    for (size_t at = run.out.find("first moves counted"); at != std::string::npos;
         at = run.out.find("first moves counted", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 5u) << run.out;  // the white king's five moves
    const RunResult quiet = RunPerft({"--fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "--depth", "5"});
    EXPECT_EQ(quiet.out.find("counted"), std::string::npos) << quiet.out;
    const std::string total = run.out.substr(run.out.rfind("\n", run.out.size() - 2) + 1);
    EXPECT_GT(std::stoull(total), std::stoull(quiet.out));
}

TEST(ChessPerftTool, HelpDescribesTheOptions) {
    const RunResult run = RunPerft({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--fen", "--startpos", "--depth", "--divide"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
