/*
 * Checks what the engine does over time: routines, calls invoked by name, tweens and animator
 * states. Each case builds its own Engine and moves it forward with Frame, RunFrames or RunFor.
 * Small components count their steps or note the engine time when they are called, and the cases
 * compare that with the time taken just before the action began. Work happens as frames run, so
 * the timing checks leave room for a late frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"

namespace {

// A due time can fall between two frames, so something may come up to this much late; the extra
// 1e-9 in the checks absorbs rounding.
constexpr double kFrame = 1.0 / 60.0;

struct Waiter : engine::Component {
    // The -1 means not resumed yet, which the test rules out before it compares times.
    double resumedAt = -1;
    int steps = 0;
    engine::Routine WaitThenMark(double seconds) {
        co_await engine::WaitForSeconds(seconds);
        resumedAt = engine().Time();
    }
    // Has no end of its own, so it counts until the component or its object stops it. The step is
    // counted before the wait, so starting the routine already counts one.
    engine::Routine CountFrames() {
        for (;;) {
            ++steps;
            co_await engine::NextFrame();
        }
    }
};

struct Counter : engine::Component {
    int calls = 0;
    double lastAt = -1;
    Counter() {
        // Invoke and the animator's end event reach the method through this string. The lambda
        // holds a bare this, so it must not be called once the component is destroyed.
        RegisterMethod("Tick", [this] {
            ++calls;
            lastAt = engine().Time();
        });
    }
};

TEST(RoutineTest, WaitResumesWithinOneFrameOfItsTime) {
    for (double wait : {0.75, 0.1, 7.0}) {
        engine::Engine e;
        auto* w = e.CreateObject("w")->Add<Waiter>();
        e.Frame();
        double started = e.Time();
        w->StartRoutine(w->WaitThenMark(wait));
        e.RunFor(wait + 1);
        ASSERT_GE(w->resumedAt, 0) << wait;
        EXPECT_GE(w->resumedAt - started, wait - 1e-9) << wait;
        EXPECT_LE(w->resumedAt - started, wait + kFrame + 1e-9) << wait;
    }
}

TEST(RoutineTest, StopsWithItsComponentAndOnDeactivation) {
    engine::Engine e;
    engine::Object* o = e.CreateObject("w");
    auto* w = o->Add<Waiter>();
    w->StartRoutine(w->CountFrames());
    EXPECT_EQ(w->steps, 1);  // a routine runs at once up to its first wait
    e.RunFrames(3);
    // One step from the start and one for each of the three frames make 4.
    EXPECT_EQ(w->steps, 4);
    w->StopAllRoutines();
    e.RunFrames(3);
    EXPECT_EQ(w->steps, 4);

    w->StartRoutine(w->CountFrames());
    // Deactivating ends the routine and activating does not revive it: the start took steps from 4
    // to 5, and three more frames leave it there.
    o->SetActive(false);
    o->SetActive(true);
    e.RunFrames(3);
    EXPECT_EQ(w->steps, 5);
}

struct SelfStopper : engine::Component {
    int steps = 0;
    engine::Routine StopSelfAfter(int frames) {
        for (;;) {
            ++steps;
            if (steps > frames) {
                // The call returns and the body runs on to the co_await, where it ends, so the
                // count stops at frames + 1. With 0 that happens inside StartRoutine; with 2 it
                // happens on the second resume, when steps reaches 3.
                StopAllRoutines();  // ends this routine at its next wait
            }
            co_await engine::NextFrame();
        }
    }
};

TEST(RoutineTest, RoutineThatStopsItsOwnComponentEndsAtItsNextWait) {
    // Stopping on the first run (inside StartRoutine) and on a later resume take different paths.
    for (int frames : {0, 2}) {
        engine::Engine e;
        auto* s = e.CreateObject("s")->Add<SelfStopper>();
        s->StartRoutine(s->StopSelfAfter(frames));
        e.RunFrames(5);
        EXPECT_EQ(s->steps, frames + 1) << frames;

        // The component can start routines again afterwards.
        int before = s->steps;
        // The limit of 1000 is out of reach here, so the routine counts one step at once and one
        // in each of two frames, which gives before + 3.
        s->StartRoutine(s->StopSelfAfter(1000));
        e.RunFrames(2);
        EXPECT_EQ(s->steps, before + 3) << frames;
    }
}

TEST(InvokeTest, CancelledCallNeverRunsAndDueCallRunsOnce) {
    engine::Engine e;
    auto* c = e.CreateObject("c")->Add<Counter>();
    c->Invoke("Tick", 7.0);
    // Stops just short of the due time, so the call is still pending when it is cancelled; the
    // next two seconds run past 7.0.
    e.RunFor(6.9);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    c->CancelInvoke("Tick");
    e.RunFor(2);
    EXPECT_EQ(c->calls, 0);
    EXPECT_FALSE(c->IsInvoking("Tick"));

    double from = e.Time();
    c->Invoke("Tick", 0.5);
    e.RunFor(2);
    EXPECT_EQ(c->calls, 1);
    EXPECT_NEAR(c->lastAt - from, 0.5, kFrame + 1e-9);
}

TEST(InvokeTest, DestroyedComponentsCallsAreDropped) {
    engine::Engine e;
    engine::Object* o = e.CreateObject("c");
    o->Add<Counter>()->Invoke("Tick", 0.1);
    e.Destroy(o);
    e.RunFor(1);  // must not call into the destroyed component
    SUCCEED();
}

TEST(TweenTest, CallsBackOnceAtItsEnd) {
    engine::Engine e;
    engine::Object* o = e.CreateObject("t");
    int done = 0;
    double doneAt = -1;
    double from = e.Time();
    e.tweens().Move(o, {3, 4, 0}, 1.0, [&] {
        ++done;
        doneAt = e.Time();
    });
    e.RunFor(0.5);
    EXPECT_EQ(done, 0);
    // Checks only that the object has left its start, so the case does not depend on the shape of
    // the movement curve.
    EXPECT_GT(o->position().x, 0);
    e.RunFor(2);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(doneAt - from, 1.0, kFrame + 1e-9);
    EXPECT_FLOAT_EQ(o->position().x, 3);
    EXPECT_FLOAT_EQ(o->position().y, 4);
}

TEST(TweenTest, MoveYChangesOnlyTheHeight) {
    engine::Engine e;
    engine::Object* o = e.CreateObject("t");
    // x and z start away from 0, so a tween that reset them would be noticed.
    o->localPosition = {2, 0, 1};
    e.tweens().MoveY(o, 5, 0.3);
    e.RunFor(1);
    EXPECT_FLOAT_EQ(o->position().x, 2);
    EXPECT_FLOAT_EQ(o->position().y, 5);
    EXPECT_FLOAT_EQ(o->position().z, 1);
}

TEST(AnimatorTest, EndEventCallsItsMethodOnce) {
    engine::Engine e;
    engine::Object* o = e.CreateObject("snake");
    auto* counter = o->Add<Counter>();
    auto* animator = o->Add<engine::Animator>();
    animator->AddState("idle", 1, true);
    animator->AddState("eating", 1.5).endEvent = "Tick";
    animator->AddTriggerTransition("", "eating", "eating");
    animator->AddTriggerTransition("eating", "idle", "idle");
    e.RunFor(3);
    EXPECT_EQ(counter->calls, 0);
    EXPECT_EQ(animator->currentState(), "idle");

    double from = e.Time();
    animator->SetTrigger("eating");
    // Runs well past the 1.5 s of the state, so an end event that repeated would show as more than
    // one call.
    e.RunFor(5);
    EXPECT_EQ(counter->calls, 1);
    // Two frames of slack: one for the trigger to take effect and one for the end falling between
    // frames.
    EXPECT_NEAR(counter->lastAt - from, 1.5, 2 * kFrame + 1e-9);
    EXPECT_EQ(animator->currentState(), "eating");  // holds its end until told otherwise
    animator->SetTrigger("idle");
    e.Frame();
    EXPECT_EQ(animator->currentState(), "idle");
}

TEST(AnimatorTest, IntegerParameterSwitchesState) {
    engine::Engine e;
    auto* animator = e.CreateObject("dice")->Add<engine::Animator>();
    animator->AddState("idle", 1, true);
    animator->AddState("face3", 0.2);
    animator->AddIntTransition("", "value", 3, "face3");
    e.Frame();
    animator->SetInteger("value", 3);
    e.Frame();
    EXPECT_EQ(animator->currentState(), "face3");
}

}  // namespace
