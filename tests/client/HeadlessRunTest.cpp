// Runs the real client binary headless with scripts, as a person or CI would.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("bg-client-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

RunResult RunClient(const std::string& script) {
    std::string scriptPath = TempPath("script.txt");
    std::ofstream(scriptPath) << script;
    std::string cmd = std::string(BG_BIN_DIR) + "/boardgames --headless --seed 1 --data-dir " +
                      TempPath("data") + " --script " + scriptPath + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    int status = pclose(pipe);
    return {WEXITSTATUS(status), output};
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
    std::string png = TempPath("menu.png");
    std::filesystem::remove(png);
    RunResult r = RunClient("load MenuScene\nexpect-scene MenuScene\nscreenshot " + png + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("ok line 3: screenshot"), std::string::npos) << r.output;
    ExpectRealPicture(png, 1080, 1920);
}

TEST(HeadlessRunTest, FailedCheckExitsOneNamingTheStep) {
    RunResult r = RunClient("load MenuScene\nexpect-scene GamePlay\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(
                  "FAILED line 2: expect-scene GamePlay: expected scene \"GamePlay\", found \"MenuScene\""),
              std::string::npos)
        << r.output;
}

// The shipped demonstration script: "4pComp" played to the victory scene, with its screenshots.
TEST(HeadlessRunTest, SnakesAndLaddersScriptReachesTheVictoryScene) {
    std::string dir = TempPath("snl-script");
    std::filesystem::create_directories(dir);
    std::string cmd = "cd " + dir + " && " + std::string(BG_BIN_DIR) +
                      "/boardgames --headless --seed 5 --data-dir " + dir + "/data --script " +
                      std::string(BG_SOURCE_DIR) + "/tests/snl/scripts/play_4pcomp.txt 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("expect-scene scene_Victory"), std::string::npos) << output;
    ExpectRealPicture(dir + "/snl_board_midgame.png", 1080, 1920);
    ExpectRealPicture(dir + "/snl_victory.png", 1080, 1920);
}

TEST(HeadlessRunTest, BadFlagsAreClearErrors) {
    FILE* pipe = popen((std::string(BG_BIN_DIR) + "/boardgames --size big --headless 2>&1").c_str(), "r");
    char buffer[512] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(std::string(buffer, n).find("--size must look like 1080x1920"), std::string::npos);
}

}  // namespace
