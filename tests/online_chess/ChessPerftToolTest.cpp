// Runs the chess-perft binary as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
    int exitCode;
    std::string output;  // stdout and stderr together
};

ToolRun RunPerft(const std::string& arguments) {
    const std::string command = std::string(BG_BIN_DIR) + "/chess-perft " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    ToolRun run{-1, {}};
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ChessPerftTool, CountsFromTheInitialPositionOrAFen) {
    ToolRun run = RunPerft("--startpos --depth 3");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "8902\n");

    run = RunPerft("--fen '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1' --depth 2");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "191\n");
}

TEST(ChessPerftTool, DivideListsEachFirstMoveThenTheTotal) {
    const ToolRun run = RunPerft("--startpos --depth 2 --divide");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, 9), "a2a3: 20\n");  // generation order: squares in index order
    EXPECT_NE(run.output.find("e2e4: 20\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("g1f3: 20\n"), std::string::npos) << run.output;
    const std::string ending = "\n\n400\n";
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
    int lines = 0;
    for (const char c : run.output) {
        lines += c == '\n';
    }
    EXPECT_EQ(lines, 22);  // 20 moves, a blank line, the total
}

TEST(ChessPerftTool, BadInputIsAClearErrorWithExitCodeTwo) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--fen 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1' --depth 2", "malformed FEN"},
        {"--fen 'not a position' --depth 1", "malformed FEN"},
        {"--depth 2", "--fen FEN or --startpos"},
        {"--startpos", "--depth"},
        {"--startpos --depth -1", "--depth"},
        {"--startpos --depth 20", "--depth"},
        {"--startpos --depth 8", "--depth"},
        {"--startpos --fen '4k3/8/8/8/8/8/8/4K3 w - - 0 1' --depth 1", "excludes"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunPerft(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// A deep count says how far it has got on stderr after each first move; the count itself stays alone on
// stdout (here merged), on the last line.
TEST(ChessPerftTool, DeepCountsReportProgressAfterEachFirstMove) {
    const ToolRun run = RunPerft("--fen '4k3/8/8/8/8/8/8/4K3 w - - 0 1' --depth 6");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    size_t lines = 0;
    for (size_t at = run.output.find("first moves counted"); at != std::string::npos;
         at = run.output.find("first moves counted", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 5u) << run.output;  // the white king's five moves
    const ToolRun quiet = RunPerft("--fen '4k3/8/8/8/8/8/8/4K3 w - - 0 1' --depth 5");
    EXPECT_EQ(quiet.output.find("counted"), std::string::npos) << quiet.output;
    const std::string total = run.output.substr(run.output.rfind("\n", run.output.size() - 2) + 1);
    EXPECT_GT(std::stoull(total), std::stoull(quiet.output));
}

TEST(ChessPerftTool, HelpDescribesTheOptions) {
    const ToolRun run = RunPerft("--help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--fen", "--startpos", "--depth", "--divide"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}

}  // namespace
