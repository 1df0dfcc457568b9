/*
 * Checks that the lookup helpers return what exists and that a failed lookup leaves one error
 * naming the scene, the object's path and the missing thing. The fixture loads a small scene and
 * keeps its controller; a table then runs one lookup per row, with errors and log emptied before
 * it. The last test starts a separate probe program and reads its output, because a test that has
 * to fail cannot be part of a run that has to pass.
 */
#include "platform/engine/Wiring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Text.h"

namespace {

using engine::Wiring;

// A controller of the "Wiring" scene below; each case looks one thing up through the helper.
struct Controller : engine::Component {
    // Nothing sets this, which gives the missing reference row its null pointer.
    engine::Object* panel = nullptr;
    // The missing reference message ends with this name: "of its Controller".
    const char* TypeName() const override { return "Controller"; }
};

class WiringTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // The builder captures this fixture, so the scene may be loaded only while the fixture is
        // alive.
        engine::Engine::RegisterScene("Wiring", [this](engine::Engine& e) {
            engine::Object* root = e.CreateObject("Root");
            controller = root->Add<Controller>();
            engine::Object* panel = e.CreateObject("Panel", root);
            panel->Add<engine::Text>();
            // Sits two levels below Root and is inactive. SceneObject must still find it, while
            // Child on Root must not, because it accepts direct children only.
            engine::Object* hidden = e.CreateObject("Hidden", panel);
            hidden->SetActive(false);
        });
        e.LoadSceneNow("Wiring");
    }
    // The check carried by the binary would otherwise fail this test for the errors it provokes on
    // purpose.
    void TearDown() override { Wiring::ClearErrors(); }

    engine::Engine e;
    Controller* controller = nullptr;
};

TEST_F(WiringTest, FoundThingsComeBackAndMissingOnesAreReportedWithSceneObjectAndName) {
    struct Case {
        const char* name;
        // The helpers' pointers turn into bool on return, so null reads as nothing found.
        std::function<bool(WiringTest&)> lookup;  // true when something came back
        const char* error;                        // empty: found, no error
    };
    auto root = [](WiringTest& t) -> engine::Object& { return t.controller->object(); };
    const Case cases[] = {
        {"scene object, inactive too",
         [](WiringTest& t) { return Wiring::SceneObject(*t.controller, "Hidden"); }, ""},
        {"child", [&](WiringTest& t) { return Wiring::Child(root(t), "Panel"); }, ""},
        {"child at", [&](WiringTest& t) { return Wiring::ChildAt(root(t), 0); }, ""},
        {"component", [&](WiringTest& t) { return Wiring::Get<Controller>(root(t)); }, ""},
        {"component below", [&](WiringTest& t) { return Wiring::GetInChildren<engine::Text>(root(t)); }, ""},
        {"component in the scene",
         [](WiringTest& t) { return Wiring::FindFirst<engine::Text>(*t.controller); }, ""},
        {"missing scene object", [](WiringTest& t) { return Wiring::SceneObject(*t.controller, "board"); },
         "Wiring error in scene Wiring: object Root has no object named board in its scene"},
        {"missing child", [&](WiringTest& t) { return Wiring::Child(root(t), "Hidden"); },
         "Wiring error in scene Wiring: object Root has no child named Hidden"},
        {"missing child at", [&](WiringTest& t) { return Wiring::ChildAt(root(t), 1); },
         "Wiring error in scene Wiring: object Root has no child at index 1"},
        {"missing component",
         [](WiringTest& t) { return Wiring::Get<engine::Text>(*t.e.FindPath("Root/Panel/Hidden")); },
         "Wiring error in scene Wiring: object Root/Panel/Hidden has no component engine::Text"},
        {"missing reference",
         [](WiringTest& t) { return Wiring::Require(*t.controller, t.controller->panel, "panel"); },
         "Wiring error in scene Wiring: object Root has no reference panel of its Controller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the counts of exactly one below belong to this lookup alone.
        Wiring::ClearErrors();
        engine::Log::ClearMemory();
        const bool found = c.lookup(*this);
        // The empty text marks a row whose lookup must succeed; such a row must also leave the
        // error list empty.
        if (*c.error == '\0') {
            EXPECT_TRUE(found);
            EXPECT_TRUE(Wiring::Errors().empty());
            continue;
        }
        EXPECT_FALSE(found);
        ASSERT_EQ(Wiring::Errors().size(), 1u);
        EXPECT_EQ(Wiring::Errors().front(), c.error);
        ASSERT_EQ(engine::Log::Lines().size(), 1u);
        EXPECT_EQ(engine::Log::Lines().front(), c.error) << "logged as written";
    }
}

// The check every test binary carries: a test during which a wiring error was reported fails, the others
// pass. The probe holds one test of each kind.
TEST(WiringCheckTest, TestWithAWiringErrorFailsAndTheOthersPass) {
    // The shell's 2>&1 puts error output into the same pipe, so the searches below see both
    // streams. The probe must already be built in BG_BIN_DIR.
    std::string command = std::string(BG_BIN_DIR) + "/wiring_check_probe 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // fread returns 0 at the end of the output. Reading up to there before pclose keeps the probe
    // from blocking on a full pipe or losing its reader.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    int status = pclose(pipe);
    // The status from pclose is a wait status, from which WEXITSTATUS takes the exit code.
    // GoogleTest exits with nonzero when a test failed, and Miswired has to.
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    // The blanks inside the brackets are part of GoogleTest's result tags and must match exactly.
    EXPECT_NE(output.find("[       OK ] WiringCheckProbe.Clean"), std::string::npos) << output;
    EXPECT_NE(output.find("[  FAILED  ] WiringCheckProbe.Miswired"), std::string::npos) << output;
    EXPECT_NE(output.find("Wiring error in scene Probe: object Controller has no child named Panel"),
              std::string::npos)
        << output;
}

}  // namespace
