// Runs the real client binary headless with scripts, as a person or CI would.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

using testsupport::RunResult;

// The client binary with its output and errors together, as a person sees them in a terminal.
RunResult RunClient(const std::vector<std::string>& args, const std::string& workingDir = "") {
    testsupport::RunOptions options;
    options.mergeOutput = true;
    options.workingDir = workingDir;
    return testsupport::RunBinary(testsupport::BuiltBinary("boardgames"), args, options);
}

// A script from a file, on a fresh data directory.
RunResult RunScript(const testsupport::TempDir& dir, const std::string& script) {
    const std::string path = dir / "script.txt";
    std::ofstream(path) << script;
    return RunClient({"--headless", "--seed", "1", "--data-dir", dir / "data", "--script", path});
}

// A real picture: the expected size, and more than one colour.
void ExpectRealPicture(const std::string& path, int width, int height) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << path;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, width);
    EXPECT_EQ(s->h, height);
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    uint32_t first = pixels[0];
    size_t different = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            different += pixels[y * (s->pitch / 4) + x] != first;
        }
    }
    SDL_FreeSurface(s);
    EXPECT_GT(different, static_cast<size_t>(width * height / 100)) << path << " is nearly one colour";
}

TEST(HeadlessRunTest, MenuScriptPassesAndWritesAScreenshot) {
    testsupport::TempDir dir("bg-client");
    const std::string png = dir / "menu.png";
    RunResult r = RunScript(dir, "load MenuScene\nexpect-scene MenuScene\nscreenshot " + png + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("ok line 3: screenshot"), std::string::npos) << r.out;
    ExpectRealPicture(png, 1080, 1920);
}

TEST(HeadlessRunTest, FailedCheckExitsOneNamingTheStep) {
    testsupport::TempDir dir("bg-client");
    RunResult r = RunScript(dir, "load MenuScene\nexpect-scene GamePlay\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.out.find("FAILED line 2: expect-scene GamePlay: expected scene \"GamePlay\", found \"MenuScene\""),
        std::string::npos)
        << r.out;
}

// The shipped demonstration script: "4pComp" played to the victory scene, with its screenshots.
TEST(HeadlessRunTest, SnakesAndLaddersScriptReachesTheVictoryScene) {
    testsupport::TempDir dir("bg-client");
    RunResult r = RunClient({"--headless", "--seed", "5", "--data-dir", dir / "data", "--script",
                             std::string(BG_SOURCE_DIR) + "/tests/snl/scripts/play_4pcomp.txt"},
                            dir.str());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("expect-scene scene_Victory"), std::string::npos) << r.out;
    ExpectRealPicture(dir / "snl_board_midgame.png", 1080, 1920);
    ExpectRealPicture(dir / "snl_victory.png", 1080, 1920);
}

TEST(HeadlessRunTest, BadFlagsAreClearErrors) {
    RunResult r = RunClient({"--size", "big", "--headless"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("--size must look like 1080x1920"), std::string::npos) << r.out;
}

}  // namespace
