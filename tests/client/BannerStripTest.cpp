// A banner ad takes the bottom strip of the screen in every scene: no button, no text and no countdown ring
// may lie under it, and no two buttons over each other, at the reference size and on a taller phone. Each
// scene is loaded in the real client, the banner shown, and every such rectangle compared with the banner's.
// With BG_KEEP_SHOTS=DIR a screenshot of each scene with its banner is kept there, for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdHandler.h"
#include "client/ClientApp.h"
#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "tests/client/HeadlessOptions.h"
#include "tests/support/TempDir.h"

namespace {

// A rectangle in screen pixels.
struct ScreenRect {
    float left, top, right, bottom;
    bool Overlaps(const ScreenRect& o) const {
        // Touching edges do not count: a button may sit right above the strip.
        return left < o.right - 0.5f && o.left < right - 0.5f && top < o.bottom - 0.5f &&
               o.top < bottom - 0.5f;
    }
};

ScreenRect OnScreen(const engine::Object& o) {
    const engine::Canvas* canvas = engine::CanvasOf(o);
    const engine::UiRect r = engine::RectOf(o);
    engine::Vec2 a = engine::CanvasToScreen(*canvas, r.center - r.size * 0.5f);
    engine::Vec2 b = engine::CanvasToScreen(*canvas, r.center + r.size * 0.5f);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool UnderAdRoot(const engine::Object& o) {
    for (const engine::Object* p = &o; p; p = p->parent()) {
        if (p->name() == "AdNetworkA" || p->name() == "AdNetworkB") {
            return true;
        }
    }
    return false;
}

struct Size {
    int width, height;
};

class BannerStripTest : public ::testing::TestWithParam<Size> {};

TEST_P(BannerStripTest, NoButtonLiesUnderTheBanner) {
    const Size size = GetParam();
    auto dir = testsupport::ProcessTempDir() / ("bg-banner-" + std::to_string(size.height));
    std::filesystem::remove_all(dir);
    client::ClientOptions options = clienttest::HeadlessOptions((dir / "data").string());
    options.width = size.width;
    options.height = size.height;
    client::ClientApp app(options);
    std::string error;
    ASSERT_TRUE(app.Init(error)) << error;
    harness::Driver& d = app.driver();
    engine::Engine& e = app.engine();
    ASSERT_TRUE(d.Load("MenuScene", error)) << error;
    e.RunFor(1.5);

    const char* keep = std::getenv("BG_KEEP_SHOTS");
    for (const char* scene : {"MenuScene", "AdDemo", "Scene_HomeScreen", "Scene_GamePlay_AI", "scene_Victory",
                              "HomeScreen", "GamePlay", "OPTIONS", "GAMEMANAGER"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(d.Load(scene, error)) << error;
        e.RunFor(0.5);
        ASSERT_NE(AdHandler::Instance, nullptr);
        AdHandler::Instance->ShowBanner();
        e.RunFor(1.5);
        engine::Object* banner = e.FindPath("AdNetworkA/AdBanner");
        ASSERT_TRUE(banner && banner->activeInHierarchy()) << "no banner in " << scene;
        const ScreenRect strip = OnScreen(*banner);
        EXPECT_NEAR(strip.bottom, static_cast<float>(size.height), 1.0f);
        std::vector<std::string> under;
        auto check = [&](const engine::Object& o) {
            if (o.activeInHierarchy() && !UnderAdRoot(o) && engine::CanvasOf(o) &&
                OnScreen(o).Overlaps(strip)) {
                under.push_back(o.Path());
            }
        };
        for (engine::Button* button : e.FindAll<engine::Button>()) {
            check(button->object());
        }
        for (engine::Text* text : e.FindAll<engine::Text>()) {
            if (!text->text.empty() && text->enabled()) {
                check(text->object());
            }
        }
        for (engine::Image* image : e.FindAll<engine::Image>()) {
            if (image->fillMethod == engine::Image::Fill::Radial && image->enabled()) {
                check(image->object());
            }
        }
        EXPECT_TRUE(under.empty()) << scene << ": under the banner: " << ::testing::PrintToString(under);
        // Nor may two buttons of one canvas cover each other: a tap would reach only one of them.
        std::vector<const engine::Object*> buttons;
        for (engine::Button* button : e.FindAll<engine::Button>()) {
            const engine::Object& o = button->object();
            if (o.activeInHierarchy() && !UnderAdRoot(o) && engine::CanvasOf(o)) {
                buttons.push_back(&o);
            }
        }
        std::vector<std::string> covered;
        for (size_t i = 0; i < buttons.size(); ++i) {
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                if (engine::CanvasOf(*buttons[i]) == engine::CanvasOf(*buttons[j]) &&
                    OnScreen(*buttons[i]).Overlaps(OnScreen(*buttons[j]))) {
                    covered.push_back(buttons[i]->Path() + " / " + buttons[j]->Path());
                }
            }
        }
        EXPECT_TRUE(covered.empty()) << scene
                                     << ": buttons over each other: " << ::testing::PrintToString(covered);
        if (keep && *keep) {
            std::filesystem::create_directories(keep);
            std::string shot = std::string(keep) + "/banner_" + scene + "_" + std::to_string(size.width) +
                               "x" + std::to_string(size.height) + ".png";
            EXPECT_TRUE(d.Screenshot(shot, error)) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerStripTest, ::testing::Values(Size{1080, 1920}, Size{1080, 2340}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
