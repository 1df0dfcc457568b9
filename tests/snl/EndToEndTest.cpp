// A game as a person plays it: from the menu to the selection screen, one person against three computer
// players, the person tapping the blue die whenever its countdown runs, to the victory scene; with
// screenshots of the board mid-game and of the finishing order.
#include <unistd.h>

#include <filesystem>

#include "platform/engine/Image.h"
#include "platform/render/Renderer.h"
#include "tests/snl/SnlFixture.h"
#include "tests/support/TempDir.h"

namespace {

class EndToEndTest : public SnlFixture {};

TEST_F(EndToEndTest, MenuToVictoryWithScreenshots) {
    auto renderer = render::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    harness::Driver shots(*e, renderer.get());
    std::string error;
    ASSERT_TRUE(shots.Load("MenuScene", error)) << error;
    ASSERT_TRUE(shots.Tap("Canvas/SnakesAndLadders", error)) << error;
    ASSERT_EQ(e->sceneName(), "Scene_HomeScreen");
    ASSERT_TRUE(shots.Tap("Canvas/4pComp", error)) << error;
    ASSERT_EQ(e->sceneName(), "Scene_GamePlay_AI");

    const auto dir = testsupport::ProcessTempDir() / ("snl_e2e");
    std::filesystem::create_directories(dir);
    int taps = 0;
    bool midShot = false;
    for (int frame = 0; frame < 400000 && e->sceneName() == "Scene_GamePlay_AI"; ++frame) {
        engine::Object* ring = shots.Resolve("Canvas/BlueDice/Timer");
        if (ring && ring->activeInHierarchy() && Interactable(0)) {
            ASSERT_TRUE(shots.Tap("Canvas/BlueDice", error)) << error;
            if (++taps == 12) {
                e->RunFor(1.2);
                ASSERT_TRUE(shots.Screenshot((dir / "board.png").string(), error)) << error;
                midShot = true;
            }
            continue;
        }
        e->Frame();
    }
    ASSERT_EQ(e->sceneName(), "scene_Victory");
    EXPECT_TRUE(midShot);
    EXPECT_EQ(SNLMain::GameManager::Instance->winnerPlayer.size(), 3u);
    e->RunFor(1);
    ASSERT_TRUE(shots.Screenshot((dir / "victory.png").string(), error)) << error;
    for (const char* file : {"board.png", "victory.png"}) {
        EXPECT_GT(std::filesystem::file_size(dir / file), 20000u) << file;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
