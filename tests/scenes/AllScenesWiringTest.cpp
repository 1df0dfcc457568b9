// Every registered scene gives its controllers what they look up.
#include <gtest/gtest.h>

#include <string>

#include "handover/ResetAll.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/harness/Driver.h"
#include "platform/shell/ShellState.h"
#include "scenes/AllScenes.h"

namespace {

TEST(AllScenesWiringTest, EverySceneLoadsAndRunsWithoutAWiringError) {
    engine::Log::SetEcho(false);
    scenes::RegisterAllScenes();
    const std::vector<std::string> names = engine::Engine::SceneNames();
    // With an empty registry the loop below would check nothing and still pass.
    ASSERT_GT(names.size(), 5u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Preferences, random seed, shell state and handovers are set back before each load, so
        // that a scene's result does not depend on the scene before it.
        engine::Preferences::DeleteAll();
        engine::Random::Seed(7);
        ShellState::Instance().Reset();
        handover::ResetAll();
        engine::Engine e;
        harness::Driver driver(e);
        std::string error;
        ASSERT_TRUE(driver.Load(name, error)) << error;
        e.RunFor(3);
        EXPECT_TRUE(harness::Driver::NoWiringErrors(error)) << error;
        // The errors are cleared through a static call and not through the engine made above, so
        // they are emptied here before the next name is loaded.
        engine::Wiring::ClearErrors();
    }
    handover::ResetAll();
}

}  // namespace
