/*
 * Checks the order in which the engine calls a component's lifecycle steps, and how objects are
 * found, kept, destroyed and placed. Recorder components append their tag and the step's name to
 * the global g_calls, which the tests compare with the expected sequence and clear between stages.
 * Creation and enabling happen at once on a scene load or a first activation, while start, update
 * and late update need a Frame(). Destruction and LoadScene wait for the end of the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

// Shared by all recorders, so that one list shows the order across objects. SetUp clears it before
// each test.
std::vector<std::string> g_calls;

class Recorder : public engine::Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    std::string tag_;

protected:
    void OnCreate() override { g_calls.push_back(tag_ + ".create"); }
    void OnEnable() override { g_calls.push_back(tag_ + ".enable"); }
    void OnStart() override { g_calls.push_back(tag_ + ".start"); }
    void OnUpdate() override { g_calls.push_back(tag_ + ".update"); }
    void OnLateUpdate() override { g_calls.push_back(tag_ + ".late"); }
    void OnDisable() override { g_calls.push_back(tag_ + ".disable"); }
    void OnDestroy() override { g_calls.push_back(tag_ + ".destroy"); }
};

// A builder that wires a reference after adding the component: creation must still see the wiring.
struct Wired : engine::Component {
    engine::Object* peer = nullptr;
    // Written in OnCreate, since by the end of the test peer is set in either case and would not
    // tell when the wiring was seen.
    bool sawPeerAtCreate = false;

protected:
    void OnCreate() override { sawPeerAtCreate = peer != nullptr; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Registration is static, so the fixture's engine, constructed before SetUp runs, still
        // finds the scenes by name.
        engine::Engine::RegisterScene("LifeA", [](engine::Engine& e) {
            e.CreateObject("a1")->Add<Recorder>("a1");
            e.CreateObject("a2")->Add<Recorder>("a2");
        });
        engine::Engine::RegisterScene("LifeB",
                                      [](engine::Engine& e) { e.CreateObject("b1")->Add<Recorder>("b1"); });
    }
    engine::Engine engine;
};

TEST_F(LifecycleTest, StepsRunInOrderAcrossASceneLoad) {
    // Each object is created and enabled before the next one's turn. No start appears yet: it
    // waits for the first frame.
    engine.LoadSceneNow("LifeA");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1.create", "a1.enable", "a2.create", "a2.enable"}));
    g_calls.clear();

    engine.Frame();
    // The steps go in rounds: every start comes before the first update, and every update before
    // the first late step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1.start", "a2.start", "a1.update", "a2.update", "a1.late",
                                                 "a2.late"}));
    g_calls.clear();

    engine.LoadScene("LifeB");  // takes effect at the end of this frame, after the late steps
    engine.Frame();
    // The second frame brings no new start. The old scene is disabled and destroyed object by
    // object before the new one is created, and b1 does not start until the next frame.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"a1.update", "a2.update", "a1.late", "a2.late", "a1.disable",
                                        "a1.destroy", "a2.disable", "a2.destroy", "b1.create", "b1.enable"}));
    EXPECT_EQ(engine.sceneName(), "LifeB");
    EXPECT_EQ(engine.Find("a1"), nullptr);
    g_calls.clear();

    engine.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b1.start", "b1.update", "b1.late"}));
}

TEST_F(LifecycleTest, KeptObjectsSurviveALoadWithoutNewSteps) {
    engine.LoadSceneNow("LifeA");
    engine::Object* kept = engine.CreateObject("kept");
    kept->Add<Recorder>("k");
    engine.KeepAcrossLoads(kept);
    engine.Frame();
    g_calls.clear();
    engine.LoadSceneNow("LifeB");
    EXPECT_EQ(engine.Find("kept"), kept);
    // rfind with position 0 matches only at the beginning, so this rejects calls tagged "k" while
    // allowing those of a1, a2 and b1.
    for (const std::string& call : g_calls) {
        EXPECT_EQ(call.rfind("k.", 0), std::string::npos) << call;
    }
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
    engine::Object* o = engine.CreateObject("late");
    // Made inactive before the component is added, so that adding it does not create it.
    o->SetActive(false);
    o->Add<Recorder>("late");
    engine.Frame();
    EXPECT_TRUE(g_calls.empty());
    o->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.create", "late.enable"}));
    // Creation happens once: switching off and on again brings only a disable and an enable.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"late.create", "late.enable", "late.disable", "late.enable"}));
}

TEST_F(LifecycleTest, CreationWaitsForTheWholeTemplate) {
    Wired* wired = nullptr;
    engine.Instantiate([&](engine::Engine& e, engine::Object* parent) {
        engine::Object* o = e.CreateObject("wired", parent);
        wired = o->Add<Wired>();
        // Set after Add has returned. OnCreate sees it only because Instantiate holds creation
        // back until the builder is done.
        wired->peer = e.CreateObject("peer", o);
        return o;
    });
    ASSERT_NE(wired, nullptr);
    EXPECT_TRUE(wired->sawPeerAtCreate);
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrame) {
    engine::Object* o = engine.CreateObject("gone");
    o->Add<Recorder>("g");
    engine.Frame();
    g_calls.clear();
    engine.Destroy(o);
    EXPECT_TRUE(g_calls.empty());             // its steps run at the end of the frame
    EXPECT_EQ(engine.Find("gone"), nullptr);  // but it is no longer found, nor stepped
    engine.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"g.disable", "g.destroy"}));
    EXPECT_EQ(engine.FindIncludingInactive("gone"), nullptr);
}

TEST_F(LifecycleTest, FindByNameAndPath) {
    engine::Object* root = engine.CreateObject("root");
    engine::Object* child = engine.CreateObject("child", root);
    engine::Object* leaf = engine.CreateObject("leaf", child);
    // Makes leaf inactive through its parent, though leaf itself was never switched off.
    child->SetActive(false);
    EXPECT_EQ(engine.FindPath("root/child/leaf"), leaf);
    EXPECT_EQ(engine.Find("leaf"), nullptr);  // plain find sees active objects only
    EXPECT_EQ(engine.FindIncludingInactive("leaf"), leaf);
    EXPECT_EQ(engine.FindPath("root/nothing"), nullptr);
    EXPECT_EQ(leaf->Path(), "root/child/leaf");
}

TEST_F(LifecycleTest, WorldPositionFollowsParentScaleAndRotation) {
    engine::Object* parent = engine.CreateObject("p");
    parent->localPosition = {1, 2, 0};
    parent->localScale = {2, 2, 1};
    parent->localRotation = 90;
    engine::Object* child = engine.CreateObject("c", parent);
    child->localPosition = {1, 0, 0};
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2), then moved by (1, 2)
    // to (1, 4).
    engine::Vec3 p = child->position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    // Setting a world position must undo the same steps: (5, 5) less (1, 2) is (4, 3), turned back
    // (3, -4), halved (1.5, -2) as the local position.
    child->SetPosition({5, 5, 0});
    EXPECT_NEAR(child->position().x, 5, 1e-5);
    EXPECT_NEAR(child->position().y, 5, 1e-5);
}

}  // namespace
