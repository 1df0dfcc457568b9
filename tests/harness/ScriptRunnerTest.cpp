#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiKit.h"
#include "platform/engine/Wiring.h"
#include "platform/harness/ScriptRunner.h"
#include "tests/support/TempDir.h"

namespace {

// A small scene: a button that counts its taps into a text, a hidden panel, a text field.
void BuildProbe(engine::Engine& e) {
    engine::Object* root = engine::MakeCanvas(e, "Root");
    engine::Object* label = e.CreateObject("Label", root);
    auto* text = label->Add<engine::Text>();
    text->text = "0";
    engine::MakeButton(
        root, "Count", "+", {0.5f, 0.5f}, {0, 300}, {300, 150},
        [text] {
            text->text = std::to_string(std::stoi(text->text) + 1);
            engine::Log::Info("counted " + text->text);
        },
        "Count");
    engine::Object* hidden = e.CreateObject("Hidden", root);
    hidden->SetActive(false);
    engine::Object* field = e.CreateObject("Code", root);
    field->Add<engine::InputField>()->characterLimit = 4;
    e.CreateObject("Face", root)->Add<engine::Image>()->sprite = "avatar_3";
    // A button with a panel over it, as a dialog lies over a screen.
    engine::MakeButton(
        root, "Covered", "", {0.5f, 0.5f}, {0, -300}, {300, 150}, [text] { text->text = "covered"; },
        "Covered");
    engine::MakePanel(root, "Dialog", {0.5f, 0.5f}, {0, -300}, {600, 400});
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::RegisterScene("Probe", BuildProbe); }
    // The driver and runner are new for each call, so line numbers start again at 1, while the
    // engine keeps its loaded scene and out keeps earlier output.
    int Run(const std::string& script) {
        harness::Driver driver(engine);
        harness::ScriptRunner runner(driver, out);
        std::istringstream in(script);
        return runner.Run(in);
    }
    engine::Engine engine;
    std::ostringstream out;
};

TEST_F(ScriptRunnerTest, PassingScriptPrintsAStepPerLine) {
    int rc =
        Run("# comment\n"
            "load Probe\n"
            "expect-scene Probe\n"
            "tap Root/Count\n"
            "tap Count\n"
            "expect-text Root/Label \"2\"\n"
            "expect-log counted 2\n"
            "expect-active Root/Hidden false\n"
            "type Root/Code ABCDEF\n"
            "expect-text Root/Code ABCD\n"
            "wait 0.5\n"
            "frames 3\n"
            "dump Root/Label\n");
    EXPECT_EQ(rc, 0) << out.str();
    EXPECT_NE(out.str().find("ok line 13: dump Root/Label"), std::string::npos);
    EXPECT_NE(out.str().find("\"text\":\"2\""), std::string::npos) << out.str();
}

TEST_F(ScriptRunnerTest, FirstFailureNamesStepExpectedAndFound) {
    struct Case {
        std::string script;
        std::string message;
    };
    // Messages are searched for as parts of the output, so a row may give just the telling piece.
    const Case cases[] = {
        {"load Probe\nexpect-text Root/Label 5\ntap Root/Count\n",
         "FAILED line 2: expect-text Root/Label 5: expected text \"5\", found \"0\""},
        {"load Probe\nexpect-scene MenuScene\n", "FAILED line 2: expect-scene MenuScene: expected scene"},
        {"load Probe\nfly away\n", "FAILED line 2: fly away: unknown command \"fly\""},
        {"load Probe\ntap Root/Nothing\n", "FAILED line 2: tap Root/Nothing: no object at Root/Nothing"},
        {"load Probe\ntap Root/Hidden\n", "Root/Hidden is not shown"},
        {"load Nowhere\n", "FAILED line 1: load Nowhere: no scene named \"Nowhere\""},
        {"load Probe\nwait soon\n", "wait needs a number of seconds"},
        {"load Probe\nexpect-active Root/Hidden true\n", "expected Root/Hidden active true, found false"},
        {"load Probe\nexpect-log never written\n", "expected a log line containing \"never written\""},
    };
    for (const Case& c : cases) {
        out.str("");
        EXPECT_EQ(Run(c.script), 1) << c.script;
        EXPECT_NE(out.str().find(c.message), std::string::npos) << "got: " << out.str();
    }
}

TEST_F(ScriptRunnerTest, TextPassesFromOneRunToAnotherThroughAFile) {
    const std::string file = (testsupport::ProcessTempDir() / ("bg-code")).string();
    std::filesystem::remove(file);
    ASSERT_EQ(Run("load Probe\ntap Root/Count\ntap Root/Count\nsave-text Root/Label " + file + "\n"), 0)
        << out.str();
    // The reading run is another scene load, as another process would be.
    ASSERT_EQ(Run("load Probe\ntype-file Root/Code " + file + " 1\nexpect-text Root/Code 2\n"), 0)
        << out.str();
    std::filesystem::remove(file);

    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"type-file Root/Code " + file + " 0.5\n", "no file " + file + " within 0.5 s"},
        {"type-file Root/Code\n", "type-file needs PATH FILE [SECONDS]"},
        {"wait-file " + file + " 0.2\n", "no file " + file + " within 0.2 s"},
        {"save-text Root/Nothing " + file + "\n", "no object at Root/Nothing"},
        {"save-text Root/Label /nonexistent-dir/x\n", "cannot write /nonexistent-dir/x"},
        {"wait-sprite Root/Face avatar_4 0.2\n",
         "expected picture \"avatar_4\" on Root/Face, found \"avatar_3\""},
        {"wait-text Root/Label 7\n", "expected text \"7\" within 30 s, found \"0\""},
    };
    for (const Case& c : cases) {
        out.str("");
        EXPECT_EQ(Run("load Probe\n" + c.script), 1) << c.script;
        EXPECT_NE(out.str().find(c.message), std::string::npos) << "got: " << out.str();
    }
    out.str("");
    EXPECT_EQ(Run("load Probe\nwait-sprite Root/Face avatar_3 0.1\ntap Root/Count\nwait-text Root/Label 1\n"),
              0)
        << out.str();
}

// A controller that needs a child its scene may lack.
struct NeedsLabel : engine::Component {
protected:
    void OnCreate() override { engine::Wiring::Child(object(), "Label"); }
};

TEST_F(ScriptRunnerTest, WiringErrorFailsTheStepThatBroughtTheSceneUp) {
    engine::Engine::RegisterScene("Miswired",
                                  [](engine::Engine& e) { e.CreateObject("Root")->Add<NeedsLabel>(); });
    engine::Engine::RegisterScene("Door", [](engine::Engine& e) {
        engine::MakeButton(
            engine::MakeCanvas(e, "Canvas"), "Root", "", {0.5f, 0.5f}, {0, 0}, {300, 150},
            [&e] { e.LoadScene("Miswired"); }, "Open");
    });
    const std::string error = "Wiring error in scene Miswired: object Root has no child named Label";
    struct Case {
        std::string script;
        std::string failure;
    };
    const Case cases[] = {
        {"load Probe\nload Miswired\nexpect-scene Probe\n", "FAILED line 2: load Miswired: " + error},
        {"load Door\ntap Root\nexpect-scene Door\n", "FAILED line 2: tap Root: " + error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        out.str("");
        EXPECT_EQ(Run(c.script), 1) << out.str();
        EXPECT_NE(out.str().find(c.failure), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("line 3"), std::string::npos) << "no step after the failure";
        engine::Wiring::ClearErrors();
    }
}

TEST_F(ScriptRunnerTest, TapIsAFingerThatCannotReachACoveredButtonWhileClickPressesIt) {
    EXPECT_EQ(Run("load Probe\ntap Root/Covered\n"), 1);
    EXPECT_NE(out.str().find("Root/Covered cannot be tapped: covered by Root/Dialog"), std::string::npos)
        << out.str();
    EXPECT_EQ(harness::Driver::TextOf(*engine.FindPath("Root/Label")), "0");
    out.str("");
    EXPECT_EQ(Run("click Root/Covered\nexpect-text Root/Label covered\n"), 0) << out.str();
}

TEST_F(ScriptRunnerTest, StopsAtTheFirstFailure) {
    // Had the tap on the third line run, the label would read 1 below. A new driver on the same
    // engine sees the scene just as the script left it.
    EXPECT_EQ(Run("load Probe\nexpect-text Root/Label 9\ntap Root/Count\n"), 1);
    harness::Driver driver(engine);
    EXPECT_EQ(harness::Driver::TextOf(*driver.Resolve("Root/Label")), "0");
}

TEST_F(ScriptRunnerTest, NonInteractableButtonIsAFailedTap) {
    EXPECT_EQ(Run("load Probe\n"), 0);
    // Changed between two runs on the scene that is still loaded. The second script must not load
    // Probe again, because that would build a fresh button.
    engine.FindPath("Root/Count")->Get<engine::Button>()->interactable = false;
    out.str("");
    EXPECT_EQ(Run("tap Root/Count\n"), 1);
    EXPECT_NE(out.str().find("is not interactable"), std::string::npos);
}

}  // namespace
