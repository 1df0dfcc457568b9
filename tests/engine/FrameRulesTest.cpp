// The rules of a frame that the engine's update lists, start flag and activity bookkeeping must keep.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"

namespace {

using engine::Engine;
using engine::Object;
using Calls = std::vector<std::string>;

Calls g_calls;

// Logs its steps; the update step runs the test's action first, once, in the frame it is armed for.
class Step : public engine::Component {
public:
    explicit Step(std::string tag) : tag_(std::move(tag)) {}
    std::function<void()> onUpdate;
    int64_t actAtFrame = 1;

protected:
    void OnCreate() override { g_calls.push_back(tag_ + ".create"); }
    void OnEnable() override { g_calls.push_back(tag_ + ".enable"); }
    void OnStart() override { g_calls.push_back(tag_ + ".start"); }
    void OnUpdate() override {
        g_calls.push_back(tag_ + ".update");
        if (onUpdate && engine().FrameCount() == actAtFrame) {
            onUpdate();
        }
    }
    void OnLateUpdate() override { g_calls.push_back(tag_ + ".late"); }
    void OnDisable() override { g_calls.push_back(tag_ + ".disable"); }
    void OnDestroy() override { g_calls.push_back(tag_ + ".destroy"); }

private:
    std::string tag_;
};

// A component without steps of its own: it leaves the update lists and must not disturb the others.
struct Quiet : engine::Component {};

struct Scene {
    Engine& e;
    Object* a;
    Object* b;  // child of a
    Object* c;  // a root after a
};

struct LifecycleCase {
    const char* name;
    // Builds on the scene before the first frame; returns the object whose Step acts in frame `actFrame`.
    std::function<void(Scene&)> arrange;
    int frames;
    Calls expected;  // from the first frame on
};

void PrintTo(const LifecycleCase& test, std::ostream* out) {
    *out << test.name;
}

Step* StepOf(Object* o) {
    return o->Get<Step>();
}

class FrameRulesTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(FrameRulesTest, StepsComeInTheirOrder) {
    const LifecycleCase& test = GetParam();
    Engine e;
    // Components made out of tree order: c's first, then a's, then b's (a child of a).
    Object* a = e.CreateObject("a");
    Object* b = e.CreateObject("b", a);
    Object* c = e.CreateObject("c");
    c->Add<Step>("c");
    a->Add<Quiet>();
    a->Add<Step>("a");
    b->Add<Step>("b");
    Scene scene{e, a, b, c};
    test.arrange(scene);
    g_calls.clear();
    e.RunFrames(test.frames);
    EXPECT_EQ(g_calls, test.expected) << test.name;
}

const LifecycleCase kLifecycle[] = {
    {"starts and updates follow the tree, not the order of creation",
     [](Scene&) {},
     2,
     {"a.start", "b.start", "c.start", "a.update", "b.update", "c.update", "a.late", "b.late", "c.late",
      "a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
    {"a component added during an update starts in the next frame",
     [](Scene& s) { StepOf(s.a)->onUpdate = [&s] { s.e.CreateObject("d", s.b)->Add<Step>("d"); }; },
     2,
     {"a.start",  "b.start",  "c.start", "a.update", "d.create", "d.enable", "b.update",
      "c.update", "a.late",   "b.late",  "c.late",   "d.start",  "a.update", "b.update",
      "d.update", "c.update", "a.late",  "b.late",   "d.late",   "c.late"}},
    {"a component enabled during an update starts in the next frame",
     [](Scene& s) {
         StepOf(s.c)->SetEnabled(false);
         StepOf(s.a)->onUpdate = [&s] { StepOf(s.c)->SetEnabled(true); };
     },
     2,
     {"a.start", "b.start", "a.update", "c.enable", "b.update", "a.late", "b.late", "c.start", "a.update",
      "b.update", "c.update", "a.late", "b.late", "c.late"}},
    {"a component destroyed during an update still finishes that pass, then goes",
     [](Scene& s) { StepOf(s.a)->onUpdate = [&s] { s.e.Destroy(s.c); }; },
     2,
     {"a.start", "b.start", "c.start", "a.update", "b.update", "c.update", "a.late", "b.late", "c.disable",
      "c.destroy", "a.update", "b.update", "a.late", "b.late"}},
    {"a disabled component is neither started nor updated",
     [](Scene& s) { StepOf(s.b)->SetEnabled(false); },
     1,
     {"a.start", "c.start", "a.update", "c.update", "a.late", "c.late"}},
    {"an object switched off with its parent stops its steps",
     [](Scene& s) {
         StepOf(s.a)->actAtFrame = 2;
         StepOf(s.a)->onUpdate = [&s] { s.a->SetActive(false); };
     },
     3,
     {"a.start", "b.start", "c.start", "a.update", "b.update", "c.update", "a.late", "b.late", "c.late",
      "a.update", "a.disable", "b.disable", "c.update", "c.late", "c.update", "c.late"}},
    {"an object switched on during an update waits for the next pass",
     [](Scene& s) {
         StepOf(s.a)->actAtFrame = 2;
         StepOf(s.a)->onUpdate = [&s] { s.c->SetActive(true); };
         s.e.Frame();
         s.c->SetActive(false);
     },
     1,
     {"a.update", "c.enable", "b.update", "a.late", "b.late", "c.late"}},
    {"an object switched off and on again in one pass is still updated in it",
     [](Scene& s) {
         StepOf(s.a)->onUpdate = [&s] {
             s.c->SetActive(false);
             s.c->SetActive(true);
         };
     },
     1,
     {"a.start", "b.start", "c.start", "a.update", "c.disable", "c.enable", "b.update", "c.update", "a.late",
      "b.late", "c.late"}},
};

INSTANTIATE_TEST_SUITE_P(Lifecycle, FrameRulesTest, ::testing::ValuesIn(kLifecycle));

}  // namespace

// ---- the virtual clock's jump ----

namespace jump {

using engine::Animator;
using engine::Routine;

// What happened when, as "what@frame": the same for a run that steps every frame and one that jumps.
struct Log {
    Calls lines;
    void Note(Engine& e, const std::string& what) {
        lines.push_back(what + "@" + std::to_string(e.FrameCount()) + " t=" + std::to_string(e.Time()));
    }
};

struct Actor : engine::Component {
    Log* log = nullptr;
    // Update steps see the whole time of a jump.
    int updates = 0;
    double seconds = 0;
    Actor() {
        RegisterMethod("Once", [this] { log->Note(engine(), "once"); });
        RegisterMethod("Every", [this] { log->Note(engine(), "every"); });
        RegisterMethod("RollEnded", [this] { log->Note(engine(), "roll ended"); });
    }
    Routine Waits() {
        co_await engine::WaitForSeconds(1.23);
        log->Note(engine(), "woke");
        co_await engine::WaitForSeconds(0.05);
        log->Note(engine(), "woke again");
    }
    Routine CountsFrames() {
        co_await engine::WaitForSeconds(0.5);
        log->Note(engine(), "before frames");
        co_await engine::WaitFrames{5};
        log->Note(engine(), "after 5 frames");
    }
    Routine WaitsForACondition() {
        co_await engine::WaitUntil{[this] { return engine().Time() > 2.0; }};
        log->Note(engine(), "condition held");
    }
    Routine ReadsAMovingObject(Object* moving) {
        co_await engine::WaitForSeconds(0.35);
        log->Note(engine(), "x=" + std::to_string(moving->position().x));
    }

protected:
    void OnUpdate() override {
        ++updates;
        seconds += engine().DeltaTime();
    }
};

struct JumpCase {
    const char* name;
    std::function<void(Engine&, Actor&)> arrange;
};

struct Played {
    Calls log;
    int updates;
    double updateSeconds;
};

void PrintTo(const JumpCase& test, std::ostream* out) {
    *out << test.name;
}

Played Play(const JumpCase& test, bool jump) {
    engine::EngineOptions options;
    options.frameSeconds = 0.1;
    Engine e(options);
    Log log;
    auto* actor = e.CreateObject("actor")->Add<Actor>();
    actor->log = &log;
    e.Frame();
    test.arrange(e, *actor);
    while (e.Time() < 5) {
        if (jump) {
            e.FrameToNextDue(5);
        } else {
            e.Frame();
        }
    }
    log.Note(e, "end");
    return {log.lines, actor->updates, actor->seconds};
}

class JumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpTest, LandsOnTheFrameSteppingReaches) {
    const JumpCase& test = GetParam();
    const Played stepped = Play(test, false);
    const Played jumped = Play(test, true);
    EXPECT_EQ(jumped.log, stepped.log) << test.name;
    EXPECT_GT(stepped.log.size(), 1u) << test.name;
    EXPECT_LT(jumped.updates, stepped.updates) << test.name;
    // The update steps see every second, in fewer and longer frames.
    EXPECT_NEAR(jumped.updateSeconds, stepped.updateSeconds, 1e-9) << test.name;
}

const JumpCase kJumps[] = {
    {"a call by name", [](Engine&, Actor& a) { a.Invoke("Once", 0.75); }},
    {"a repeating call", [](Engine&, Actor& a) { a.InvokeRepeating("Every", 0.3, 0.25); }},
    {"a routine's wakes", [](Engine&, Actor& a) { a.StartRoutine(a.Waits()); }},
    {"a frame wait still counts frames", [](Engine&, Actor& a) { a.StartRoutine(a.CountsFrames()); }},
    {"a condition is tested every frame", [](Engine&, Actor& a) { a.StartRoutine(a.WaitsForACondition()); }},
    {"chained tweens",
     [](Engine& e, Actor& a) {
         Object* token = e.CreateObject("token");
         e.tweens().Move(token, {4, 0, 0}, 0.4, [&e, &a, token] {
             a.log->Note(e, "first step");
             e.tweens().Move(token, {8, 0, 0}, 0.45, [&e, &a] { a.log->Note(e, "second step"); });
         });
     }},
    {"a tween without a callback, read by a routine",
     [](Engine& e, Actor& a) {
         Object* moving = e.CreateObject("moving");
         e.tweens().Move(moving, {10, 0, 0}, 2.0);
         a.StartRoutine(a.ReadsAMovingObject(moving));
     }},
    {"an animation's end event and next state",
     [](Engine&, Actor& a) {
         auto* anim = a.object().Add<Animator>();
         anim->AddState("Rest", 0.1);
         auto& roll = anim->AddState("Roll", 0.6);
         roll.endEvent = "RollEnded";
         roll.next = "Spin";
         auto& spin = anim->AddState("Spin", 0.7, true);
         spin.endEvent = "Every";
         anim->AddTriggerTransition("", "roll", "Roll");
         anim->SetTrigger("roll");
     }},
};

INSTANTIATE_TEST_SUITE_P(Deadlines, JumpTest, ::testing::ValuesIn(kJumps));

TEST(JumpLimitTest, NothingDueJumpsAtMostTheLimitAndNotPastNotAfter) {
    engine::EngineOptions options;
    options.frameSeconds = 0.1;
    Engine e(options);
    e.FrameToNextDue();
    EXPECT_NEAR(e.Time(), Engine::kMaxJumpSeconds, 1e-9);
    EXPECT_NEAR(e.DeltaTime(), Engine::kMaxJumpSeconds, 1e-9);
    EXPECT_EQ(e.FrameCount(), 10);
    e.FrameToNextDue(e.Time() + 0.35);  // lands on the first frame at or past the limit
    EXPECT_NEAR(e.Time(), Engine::kMaxJumpSeconds + 0.4, 1e-9);
}

TEST(JumpLimitTest, PumpsRealTimeAndInputStepOneFrame) {
    engine::EngineOptions options;
    options.frameSeconds = 0.1;
    {
        Engine e(options);
        e.AddPump([] {});
        e.FrameToNextDue();
        EXPECT_EQ(e.FrameCount(), 1);
    }
    {
        Engine e(options);
        e.input().PushPointer({engine::PointerEvent::Kind::Down, {1, 1}});
        e.FrameToNextDue();
        EXPECT_EQ(e.FrameCount(), 1);
    }
    {
        Engine e(options);
        e.clock().SetRealtimePacing(true);
        e.FrameToNextDue();
        EXPECT_EQ(e.FrameCount(), 1);
    }
}

TEST(NextDeadlineTest, NamesTheNextThingDue) {
    Engine e;
    auto* actor = e.CreateObject("actor")->Add<Actor>();
    Log log;
    actor->log = &log;
    e.Frame();
    EXPECT_EQ(e.NextDeadline(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(e.Animating());

    actor->Invoke("Once", 2);
    EXPECT_NEAR(e.NextDeadline(), e.Time() + 2, 1e-9);
    actor->CancelInvoke();

    Object* moving = e.CreateObject("moving");
    e.tweens().Move(moving, {1, 0, 0}, 3);  // no callback: moves, but nothing falls due
    EXPECT_TRUE(e.Animating());
    EXPECT_EQ(e.NextDeadline(), std::numeric_limits<double>::infinity());
    e.tweens().Kill(moving);

    e.Post([] {});
    EXPECT_EQ(e.NextDeadline(), e.Time());
    e.Frame();
    actor->StartRoutine(actor->WaitsForACondition());
    EXPECT_EQ(e.NextDeadline(), e.Time());  // a condition is tested every frame
}

TEST(AnimatorParameterTest, ATriggerWaitsForTheStateThatTakesItAndIdsMatchNames) {
    Engine e;
    auto* anim = e.CreateObject("die")->Add<Animator>();
    auto& first = anim->AddState("First", 0.2);
    first.next = "Second";
    anim->AddState("Second", 0.1);
    anim->AddState("Third", 0.1);
    anim->AddState("Face", 0.1);
    anim->AddTriggerTransition("Second", "go", "Third");
    anim->AddIntTransition("", "face", 4, "Face");
    anim->SetTrigger("go");  // nothing takes it in "First"
    e.RunFrames(3);
    EXPECT_EQ(anim->currentState(), "First");
    e.RunFor(0.4);  // "First" ends, "Second" takes the trigger that waited
    EXPECT_EQ(anim->currentState(), "Third");

    const int face = anim->ParameterId("face");
    EXPECT_EQ(face, anim->ParameterId("face"));
    anim->SetInteger(face, 4);
    EXPECT_EQ(anim->GetInteger("face"), 4);
    e.Frame();
    EXPECT_EQ(anim->currentState(), "Face");
    anim->SetInteger(face + 100, 1);  // an id of no parameter changes nothing
    anim->SetTrigger(-1);
    e.Frame();
    EXPECT_EQ(anim->currentState(), "Face");
    EXPECT_FALSE(anim->AtRest());
    e.RunFor(0.2);  // played to its end, nothing to test: the engine leaves it alone
    EXPECT_TRUE(anim->AtRest());
    EXPECT_EQ(e.NextDeadline(), std::numeric_limits<double>::infinity());
}

TEST(CurrentEngineTest, IsACheckedAccess) {
    {
        Engine e;
        EXPECT_EQ(&Engine::Current(), &e);
    }
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_THROW(Engine::Current(), std::logic_error);
}

}  // namespace jump
