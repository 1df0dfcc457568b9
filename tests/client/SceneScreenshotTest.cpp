// Each scene that exists in this build is reached by a script as a player would, run by the real client
// headless, and photographed; the picture must be real (its size, and far from one colour). No pixel is
// compared with a reference: the art may change, a blank or broken picture may not.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "client/ClientApp.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "scenes/AllScenes.h"
#include "tests/client/HeadlessOptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Obtains pictures in two ways and puts them through the same checks. The parameterised test
// completes a script template, runs the built client as a child process and examines the PNG it
// leaves. The victory test drives a ClientApp inside the test process, because it must decide
// during play when to roll. Both finish with ExpectRealPicture, which samples pixels through
// Measure, and then Keep. RegisterAllScenes must run before SceneExists, on which the skips
// depend. A failed run or picture leaves its working directory on disk.
struct Case {
    const char* scene;
    int width, height;
};

// A file that cannot be opened gives an empty string, which the caller reports as a missing
// script.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

testsupport::RunResult RunScript(const std::string& script, const testsupport::TempDir& dir, int w, int h) {
    std::string path = dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the client starts.
    std::ofstream(path) << script;
    testsupport::RunOptions options;
    options.mergeOutput = true;
    return testsupport::RunBinary(testsupport::BuiltBinary("boardgames"),
                                  {"--headless", "--seed", "7", "--data-dir", dir / "data", "--size",
                                   std::to_string(w) + "x" + std::to_string(h), "--script", path},
                                  options);
}

// The most common colour and how many colours there are, on a grid of samples.
struct Colours {
    // The defaults describe a blank picture and would fail both limits in ExpectRealPicture.
    size_t distinct = 0;
    double commonShare = 1;
};

// Needs a surface with 32-bit pixels and at least one of them, since the share is divided by the
// number of samples.
Colours Measure(SDL_Surface* s) {
    std::map<uint32_t, size_t> counts;
    size_t samples = 0;
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    // Every third pixel both ways is enough: 1080x1920 gives 360 by 640, or 230400 samples.
    for (int y = 0; y < s->h; y += 3) {
        for (int x = 0; x < s->w; x += 3) {
            // The pitch is in bytes and may include padding, so a quarter of it, not the width, is
            // the step from one row to the next.
            ++counts[pixels[y * (s->pitch / 4) + x]];
            ++samples;
        }
    }
    size_t most = 0;
    for (const auto& [colour, n] : counts)
        most = std::max(most, n);
    return {counts.size(), static_cast<double>(most) / samples};
}

// BG_KEEP_SHOTS=DIR keeps a copy of every screenshot there, for a person to look at.
void Keep(const std::string& png) {
    // An empty variable counts as unset.
    if (const char* keep = std::getenv("BG_KEEP_SHOTS"); keep && *keep) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / std::filesystem::path(png).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A drawn scene has gradients, art and text: many colours, none covering nearly all of it.
void ExpectRealPicture(const std::string& png, int width, int height) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    // A fatal failure returns only from this helper. The callers carry on, which is why they ask
    // HasFailure() afterwards.
    ASSERT_NE(loaded, nullptr) << png;
    // One fixed format lets Measure read each pixel as a single 32-bit value, whatever format the
    // PNG loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, width);
    EXPECT_EQ(s->h, height);
    Colours colours = Measure(s);
    SDL_FreeSurface(s);
    EXPECT_GT(colours.distinct, 64u) << png;
    EXPECT_LT(colours.commonShare, 0.9) << png;
}

class SceneScreenshotTest : public ::testing::TestWithParam<Case> {};

TEST_P(SceneScreenshotTest, ScriptReachesTheSceneAndItsPictureIsReal) {
    const Case& c = GetParam();
    scenes::RegisterAllScenes();
    if (!engine::Engine::SceneExists(c.scene)) {
        GTEST_SKIP() << c.scene << " is not in this build";
    }
    testsupport::TempDir dir("bg-shots-" + std::string(c.scene) + "-" + std::to_string(c.width));
    std::string png = dir / (std::string(c.scene) + "_" + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + ".png");

    std::string script = Slurp(std::string(BG_SOURCE_DIR) + "/tests/client/scripts/" + c.scene + ".txt");
    ASSERT_FALSE(script.empty()) << "no script for " << c.scene;
    // Replaces each marker, five characters long, with the picture's path. The loop ends only
    // because that path does not itself contain the marker.
    for (size_t at; (at = script.find("@OUT@")) != std::string::npos;)
        script.replace(at, 5, png);

    testsupport::RunResult r = RunScript(script, dir, c.width, c.height);
    // Must come before the assertion, which returns from the test and destroys dir.
    if (r.exitCode != 0) {
        dir.Keep();
    }
    ASSERT_EQ(r.exitCode, 0) << r.out;

    ExpectRealPicture(png, c.width, c.height);
    Keep(png);
    if (HasFailure()) {
        dir.Keep();
        std::cerr << "kept for a look: " << png << '\n';
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneScreenshotTest,
                         ::testing::Values(Case{"MenuScene", 1080, 1920}, Case{"MenuScene", 540, 960},
                                           Case{"Scene_HomeScreen", 1080, 1920},
                                           Case{"Scene_GamePlay_AI", 1080, 1920},
                                           Case{"HomeScreen", 1080, 1920}, Case{"GamePlay", 1080, 1920}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique; the size separates the two MenuScene
                             // cases.
                             std::string name = std::string(info.param.scene) + "_" +
                                                std::to_string(info.param.width) + "x" +
                                                std::to_string(info.param.height);
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

// The victory screen comes at the end of a whole game: the player rolls whenever the die lets them, the
// computer plays its own turns, until someone has finished.
TEST(VictoryScreenshotTest, AWholeGameAgainstTheComputerEndsOnTheVictoryScreen) {
    scenes::RegisterAllScenes();
    for (const char* scene : {"Scene_HomeScreen", "Scene_GamePlay_AI", "scene_Victory"}) {
        if (!engine::Engine::SceneExists(scene))
            GTEST_SKIP() << scene << " is not in this build";
    }
    auto dir = testsupport::ProcessTempDir() / ("bg-victory");
    std::filesystem::remove_all(dir);
    const client::ClientOptions options = clienttest::HeadlessOptions((dir / "data").string());
    client::ClientApp app(options);
    std::string error;
    ASSERT_TRUE(app.Init(error)) << error;
    harness::Driver& d = app.driver();
    engine::Engine& e = app.engine();
    ASSERT_TRUE(d.Load("MenuScene", error)) << error;
    ASSERT_TRUE(d.Tap("Canvas/SnakesAndLadders", error)) << error;
    ASSERT_TRUE(d.WaitUntil([&] { return e.sceneName() == "Scene_HomeScreen"; }, 5));
    ASSERT_TRUE(d.Tap("2pComp", error)) << error;
    ASSERT_TRUE(d.WaitUntil([&] { return e.sceneName() == "Scene_GamePlay_AI"; }, 5));

    std::string scenesSeen, last;
    double lastRoll = -10;
    bool over = d.WaitUntil(
        [&] {
            if (e.sceneName() != last) {
                last = e.sceneName();
                scenesSeen += " " + last + "@" + std::to_string(static_cast<int>(e.Time()));
            }
            if (e.sceneName() == "scene_Victory")
                return true;
            engine::Object* die = e.Find("BlueDice");
            auto* button = die ? die->Get<engine::Button>() : nullptr;
            if (button && button->interactable && e.Time() - lastRoll > 1) {
                lastRoll = e.Time();
                std::string ignored;
                d.Tap("BlueDice", ignored);
            }
            return false;
        },
        3000);
    if (!over) {
        std::filesystem::create_directories(dir);
        d.Screenshot((dir / "unfinished.png").string(), error);
    }
    ASSERT_TRUE(over) << "the game did not end; scene " << e.sceneName() << "; the board is in "
                      << dir.string() << "; scenes:" << scenesSeen;
    d.Wait(2);
    std::filesystem::create_directories(dir);
    std::string png = (dir / "scene_Victory.png").string();
    ASSERT_TRUE(d.Screenshot(png, error)) << error;
    ExpectRealPicture(png, options.width, options.height);
    Keep(png);
    if (!HasFailure())
        std::filesystem::remove_all(dir);
}

}  // namespace
