// The headless script against the computer, run through the script runner with the offscreen renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/harness/ScriptRunner.h"
#include "platform/render/Renderer.h"
#include "tests/chess/ChessSceneFixture.h"
#include "tests/support/ChildProcess.h"

namespace chess_test {
namespace {

using ChessScriptTest = ChessScene;

TEST_F(ChessScriptTest, PlaysAgainstTheComputerFromTheHomeScreenAndWritesAScreenshot) {
    std::ifstream file(std::string(BG_SOURCE_DIR) + "/tests/chess/play_vs_computer.script");
    ASSERT_TRUE(file) << "script missing";
    std::stringstream text;
    text << file.rdbuf();
    std::string shot = std::string(BG_BIN_DIR) + "/chess_vs_computer.png";
    std::filesystem::remove(shot);
    std::string home = std::string(BG_BIN_DIR) + "/chess_home_screen.png";
    // The screenshots go to the build's bin folder.
    std::string script = std::regex_replace(text.str(), std::regex("chess_home_screen\\.png"), home);
    script = std::regex_replace(script, std::regex("chess_vs_computer\\.png"), shot);

    auto renderer = render::Renderer::CreateOffscreen(1080, 1920);
    ASSERT_NE(renderer, nullptr);
    harness::Driver withRenderer(*engine, renderer.get());
    std::ostringstream out;
    harness::ScriptRunner runner(withRenderer, out);
    std::istringstream in(script);
    ASSERT_EQ(runner.Run(in), 0) << out.str();

    // Two moves each: the player's (White) and the computer's answers (Black).
    ASSERT_NE(Chess::GamePlayManager::instance, nullptr);
    const auto& save = Chess::GamePlayManager::instance->Save;
    ASSERT_EQ(save.size(), 4u) << out.str();
    EXPECT_EQ(save[0].mover.first, Chess::eTeam::WHITE);
    EXPECT_EQ(save[1].mover.first, Chess::eTeam::BLACK);
    EXPECT_EQ(save[2].mover.first, Chess::eTeam::WHITE);
    EXPECT_EQ(save[3].mover.first, Chess::eTeam::BLACK);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(home));
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

// Pictures of a two-player game: captures in both rows with a check, then the result panel after a mate.
TEST_F(ChessScriptTest, ScreenshotsOfCapturesCheckAndResult) {
    auto renderer = render::Renderer::CreateOffscreen(1080, 1920);
    ASSERT_NE(renderer, nullptr);
    driver = std::make_unique<harness::Driver>(*engine, renderer.get());
    StartGame(true);
    Play(1, 4, 3, 4);  // e4
    Play(6, 3, 4, 3);  // d5
    Play(3, 4, 4, 3);  // exd5
    Play(7, 3, 4, 3);  // Qxd5
    Play(0, 1, 2, 2);  // Nc3
    Play(4, 3, 3, 4);  // Qe5+ (check)
    ASSERT_EQ(Text("checkedTxt"), "Check");
    std::string error;
    std::string midGame = std::string(BG_BIN_DIR) + "/chess_two_players.png";
    ASSERT_TRUE(driver->Screenshot(midGame, error)) << error;
    EXPECT_EQ(flow().whiteCounter, 1);
    EXPECT_EQ(flow().blackCounter, 1);

    ASSERT_TRUE(driver->Tap("NewGame", error)) << error;
    ASSERT_TRUE(driver->Tap("ConfirmPanel/Yes", error)) << error;
    engine->RunFrames(2);
    Play(1, 5, 2, 5);
    Play(6, 4, 4, 4);
    Play(1, 6, 3, 6);
    Play(7, 3, 3, 7);  // fool's mate
    ASSERT_TRUE(flow().isEnd);
    std::string result = std::string(BG_BIN_DIR) + "/chess_result.png";
    ASSERT_TRUE(driver->Screenshot(result, error)) << error;
    EXPECT_GT(std::filesystem::file_size(result), 10000u);
}

// The same script through the client binary, as a person runs it.
TEST(ChessClientScript, RunsInTheHeadlessClient) {
    testsupport::TempDir dir("chess_client");
    testsupport::RunOptions options;
    options.workingDir = dir.str();
    options.mergeOutput = true;
    const testsupport::RunResult run = testsupport::RunBinary(
        testsupport::BuiltBinary("boardgames"),
        {"--headless", "--script", std::string(BG_SOURCE_DIR) + "/tests/chess/play_vs_computer.script",
         "--seed", "5", "--data-dir", dir / "data"},
        options);
    ASSERT_EQ(run.termSignal, 0) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("ok line 29: screenshot chess_vs_computer.png"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "chess_home_screen.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "chess_vs_computer.png"));
}

}  // namespace
}  // namespace chess_test
