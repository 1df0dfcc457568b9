// Every registered scene gives its controllers what they look up.
#include <gtest/gtest.h>

#include <string>

#include "handover/ResetAll.h"
#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HitTest.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/harness/Driver.h"
#include "platform/shell/ShellState.h"
#include "scenes/AllScenes.h"

namespace {

// The shared state as a fresh client start leaves it, before a scene is loaded on its own engine.
void FreshStart() {
    engine::Preferences::DeleteAll();
    engine::Random::Seed(7);
    ShellState::Instance().Reset();
    handover::ResetAll();
}

TEST(AllScenesWiringTest, EverySceneLoadsAndRunsWithoutAWiringError) {
    engine::Log::SetEcho(false);
    scenes::RegisterAllScenes();
    const std::vector<std::string> names = engine::Engine::SceneNames();
    ASSERT_GT(names.size(), 5u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        FreshStart();
        engine::Engine e;
        harness::Driver driver(e);
        std::string error;
        ASSERT_TRUE(driver.Load(name, error)) << error;
        e.RunFor(3);
        EXPECT_TRUE(harness::Driver::NoWiringErrors(error)) << error;
        engine::Wiring::ClearErrors();
    }
    handover::ResetAll();
}

bool IsWithin(const engine::Object& inner, const engine::Object& outer) {
    for (const engine::Object* o = &inner; o; o = o->parent()) {
        if (o == &outer) {
            return true;
        }
    }
    return false;
}

// Every dialog of every scene, shown: no button outside it answers a finger, on any canvas.
TEST(AllScenesWiringTest, NoButtonAnswersUnderOrBesideAShownDialog) {
    engine::Log::SetEcho(false);
    scenes::RegisterAllScenes();
    int dialogs = 0;
    for (const std::string& name : engine::Engine::SceneNames()) {
        FreshStart();
        engine::Engine e;
        harness::Driver driver(e);
        std::string error;
        ASSERT_TRUE(driver.Load(name, error)) << name << ": " << error;
        e.RunFrames(2);
        for (engine::ModalPanel* modal : e.FindAll<engine::ModalPanel>(true)) {
            engine::Object& panel = modal->object();
            SCOPED_TRACE(name + ": " + panel.Path());
            for (engine::Object* o = &panel; o; o = o->parent()) {
                o->SetActive(true);
            }
            e.RunFrames(1);
            if (!panel.activeInHierarchy()) {
                continue;  // a scene that closes it at once has nothing to check
            }
            ++dialogs;
            for (engine::Button* button : e.FindAll<engine::Button>()) {
                engine::Object& b = button->object();
                const engine::Canvas* canvas = engine::CanvasOf(b);
                if (!canvas || IsWithin(b, panel) || !button->interactable) {
                    continue;
                }
                engine::Pointer where;
                const engine::Vec2 at = engine::CanvasToScreen(*canvas, engine::RectOf(b).center);
                engine::Object* hit = engine::PickUi(e, at, where);
                EXPECT_TRUE(hit && IsWithin(*hit, panel))
                    << b.Path() << " answers under the dialog (the finger lands on "
                    << (hit ? hit->Path() : std::string("nothing")) << ")";
            }
            panel.SetActive(false);
            e.RunFrames(1);
        }
        engine::Wiring::ClearErrors();
    }
    EXPECT_GE(dialogs, 10) << "the scenes' dialogs were found";
    handover::ResetAll();
}

}  // namespace
