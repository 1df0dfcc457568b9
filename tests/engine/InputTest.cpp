/*
 * Checks how the engine hands queued keyboard and pointer input to components. Tests push input
 * into e.input() and then call Frame(), which delivers it; nothing is expected to arrive before
 * that. For pointers, the fixture builds canvases with targets whose Notices components write into
 * one shared log, and the tests compare that log with the exact sequence expected. Objects asked
 * to be destroyed go at the end of a frame, so tests that need them gone run a frame first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"

namespace {

// All the edits wait in one queue for a single frame, so their order within it is what counts. The
// text goes "AB", "A", "AC\xC3\xA9", and the second backspace takes both bytes of the last
// character, leaving "AC" when Enter ends the edit.
TEST(InputTest, KeyboardEditsReachTheFocusedFieldInTheirOrder) {
    engine::Engine e;
    auto* focused = e.CreateObject("code")->Add<engine::InputField>();
    auto* other = e.CreateObject("other")->Add<engine::InputField>();
    // Gives the field the focus directly, without a canvas or a pointer.
    focused->OnTap();
    std::string ended;
    focused->onEndEdit = [&](const std::string& text) { ended = text; };

    e.input().TypeText("AB");
    e.input().PressBackspace();
    e.input().TypeText("C\xC3\xA9");  // a two-byte character
    e.input().PressBackspace();
    e.input().PressEnter();
    e.Frame();

    EXPECT_EQ(focused->text, "AC");
    EXPECT_EQ(ended, "AC");
    EXPECT_FALSE(focused->focused);
    EXPECT_EQ(other->text, "");
}

// Records the pointer notices its object gets.
struct Notices : engine::Component {
    std::string tag;
    // Points at the fixture's log once AddTarget has set it. Note uses it unchecked, so it must be
    // set before the first notice arrives.
    std::vector<std::string>* log = nullptr;
    void Note(const char* what) { log->push_back(tag + "." + what); }
    void OnPointerDown(const engine::Pointer&) override { Note("down"); }
    void OnPointerUp(const engine::Pointer&) override { Note("up"); }
    void OnTap() override { Note("tap"); }
    void OnDragBegin(const engine::Pointer&) override { Note("dragBegin"); }
    void OnDrag(const engine::Pointer&) override { Note("drag"); }
    void OnDragEnd(const engine::Pointer&) override { Note("dragEnd"); }
};

// A canvas at scale 1 with UI objects that record the pointer notices they get.
class InputRouterTest : public ::testing::Test {
protected:
    // The sort order also goes into the name, which keeps canvases of different orders apart.
    engine::Object* AddCanvas(int sortOrder) {
        engine::Object* o = e.CreateObject("canvas" + std::to_string(sortOrder));
        o->Add<engine::Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // A 100x100 raycast target centred at `offset` from the middle of its parent.
    engine::Object* AddTarget(const std::string& name, engine::Object* parent, engine::Vec2 offset = {0, 0}) {
        engine::Object* o = e.CreateObject(name, parent);
        o->size = {100, 100};
        o->localPosition = {offset.x, offset.y, 0};
        // The picture is what makes the object a raycast target; Notices alone would not be hit.
        o->Add<engine::Image>();
        auto* notices = o->Add<Notices>();
        notices->tag = name;
        notices->log = &log;
        return o;
    }
    // Takes the centre of the object's rectangle on its canvas to screen pixels, the space pointer
    // events use. The object must lie under a canvas, since the result of CanvasOf is
    // dereferenced.
    engine::Vec2 ScreenOf(const engine::Object* o) {
        return engine::CanvasToScreen(*engine::CanvasOf(*o), engine::RectOf(*o).center);
    }
    void Push(engine::PointerEvent::Kind kind, engine::Vec2 at) { e.input().PushPointer({kind, at}); }
    // Press and release fall into the same frame, so the router must handle a whole tap within one
    // Frame().
    void Tap(engine::Vec2 at) {
        Push(engine::PointerEvent::Kind::Down, at);
        Push(engine::PointerEvent::Kind::Up, at);
        e.Frame();
    }

    engine::Engine e;
    std::vector<std::string> log;
    // Has to stay below e: members are initialised in the order of their declaration, and
    // AddCanvas already uses the engine.
    engine::Object* canvas = AddCanvas(0);
};

using Notes = std::vector<std::string>;

TEST_F(InputRouterTest, TapReachesTheTopmostTargetUnderThePointer) {
    struct Case {
        const char* what;
        std::function<void(engine::Object* over)> arrange;
        Notes expected;
    };
    // "under" and "over" cover the same square, and "over" is added later. Each case changes one
    // thing about "over" or adds something above it, then names the object that should get the
    // whole tap.
    const Case cases[] = {
        {"the later sibling is on top", [](engine::Object*) {}, {"over.down", "over.up", "over.tap"}},
        {"an inactive object is passed over",
         [](engine::Object* over) { over->SetActive(false); },
         {"under.down", "under.up", "under.tap"}},
        {"a picture that is no raycast target is passed over",
         [](engine::Object* over) { over->Get<engine::Image>()->raycastTarget = false; },
         {"under.down", "under.up", "under.tap"}},
        {"a disabled picture is passed over",
         [](engine::Object* over) { over->Get<engine::Image>()->SetEnabled(false); },
         {"under.down", "under.up", "under.tap"}},
        {"a picture inside a button gives the button the tap",
         [this](engine::Object* over) {
             // The label is hit first and has a Notices of its own, yet the log must hold only the
             // button's object: the notices go up to the parent that carries the Button.
             over->Add<engine::Button>();
             AddTarget("label", over);
         },
         {"over.down", "over.up", "over.tap"}},
        {"a canvas of a higher sort order is above",
         [this](engine::Object*) { AddTarget("popup", AddCanvas(1)); },
         {"popup.down", "popup.up", "popup.tap"}},
    };
    for (const Case& c : cases) {
        for (engine::Object* root : e.Roots()) {
            e.Destroy(root);
        }
        // Destroyed roots leave at the end of a frame, so this one clears the previous case before
        // the next is built. The fixture's canvas goes with them, hence the new one below.
        e.Frame();
        canvas = AddCanvas(0);
        engine::Object* under = AddTarget("under", canvas);
        engine::Object* over = AddTarget("over", canvas);
        c.arrange(over);
        log.clear();
        Tap(ScreenOf(under));
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(InputRouterTest, TapOnNothingNotifiesNobody) {
    engine::Object* target = AddTarget("target", canvas);
    // The target reaches 50 from its centre, so 300 to the side is well clear of it.
    Tap(ScreenOf(target) + engine::Vec2{300, 0});
    EXPECT_TRUE(log.empty());
}

TEST_F(InputRouterTest, PressedObjectGetsEveryNoticeOfItsPressWhereverThePointerGoes) {
    struct Case {
        float moveBy;
        Notes expected;
        int clicks;
    };
    // A move of 5 stays a tap and clicks the button. A move of 300 turns the press into a drag:
    // begin and first drag come from the same move, and the release gives up and dragEnd but
    // neither a tap nor a click.
    const Case cases[] = {
        {5, {"pressed.down", "pressed.up", "pressed.tap"}, 1},  // a jitter is still a tap
        // Ends off the object, over another target that gets nothing.
        {300, {"pressed.down", "pressed.dragBegin", "pressed.drag", "pressed.up", "pressed.dragEnd"}, 0},
    };
    engine::Object* pressed = AddTarget("pressed", canvas);
    AddTarget("elsewhere", canvas, {300, 0});
    auto* button = pressed->Add<engine::Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    for (const Case& c : cases) {
        log.clear();
        clicks = 0;
        engine::Vec2 from = ScreenOf(pressed);
        Push(engine::PointerEvent::Kind::Down, from);
        // A frame after each event lets the button's state be checked between the steps of the
        // press.
        e.Frame();
        EXPECT_TRUE(button->pressed) << c.moveBy;
        Push(engine::PointerEvent::Kind::Move, from + engine::Vec2{c.moveBy, 0});
        e.Frame();
        // 12 separates the two cases: 5 < 12 expects the button still pressed, 300 < 12 is false
        // and expects it released.
        EXPECT_EQ(button->pressed, c.moveBy < 12) << c.moveBy;  // a drag lets go of the button
        Push(engine::PointerEvent::Kind::Up, from + engine::Vec2{c.moveBy, 0});
        e.Frame();
        EXPECT_EQ(log, c.expected) << c.moveBy;
        EXPECT_EQ(clicks, c.clicks) << c.moveBy;
        EXPECT_FALSE(button->pressed) << c.moveBy;
        EXPECT_FALSE(e.input().pointerHeld()) << c.moveBy;
    }
}

// The router remembers the pressed object between frames and must let go of it once it is freed.
// The later move and release then reach nobody: no up, no drag and no tap follow the first notice.
TEST_F(InputRouterTest, PressOnAnObjectDestroyedBeforeTheReleaseEndsQuietly) {
    engine::Object* doomed = AddTarget("doomed", canvas);
    engine::Object* next = AddTarget("next", canvas, {300, 0});
    engine::Vec2 at = ScreenOf(doomed);
    Push(engine::PointerEvent::Kind::Down, at);
    e.Frame();
    e.Destroy(doomed);
    e.Frame();  // freed at the end of this frame
    Push(engine::PointerEvent::Kind::Move, at + engine::Vec2{100, 0});
    Push(engine::PointerEvent::Kind::Up, at + engine::Vec2{100, 0});
    e.Frame();
    EXPECT_EQ(log, Notes{"doomed.down"});

    log.clear();
    Tap(ScreenOf(next));  // and the next press works as usual
    EXPECT_EQ(log, (Notes{"next.down", "next.up", "next.tap"}));
}

TEST_F(InputRouterTest, TypingGoesToTheFieldTappedLastWhileItIsActive) {
    auto addField = [&](const std::string& name, engine::Vec2 offset) {
        engine::Object* o = e.CreateObject(name, canvas);
        o->size = {100, 100};
        o->localPosition = {offset.x, offset.y, 0};
        return o->Add<engine::InputField>();
    };
    engine::InputField* first = addField("first", {0, 0});
    // Placed 300 above the first; both are 100 high, so a tap on one cannot hit the other.
    engine::InputField* second = addField("second", {0, 300});

    Tap(ScreenOf(&first->object()));
    e.input().TypeText("a");
    e.Frame();
    Tap(ScreenOf(&second->object()));
    e.input().TypeText("b");
    e.Frame();
    EXPECT_EQ(first->text, "a");
    EXPECT_EQ(second->text, "b");
    EXPECT_FALSE(first->focused);
    EXPECT_TRUE(second->focused);

    // Typed while the focused field is hidden or disabled: dropped, not kept for later.
    const std::function<void(bool)> outOfReach[] = {
        [&](bool out) { second->object().SetActive(!out); },
        [&](bool out) { second->SetEnabled(!out); },
    };
    // The second frame, run with the field back in reach, is where a "c" that had been kept would
    // turn up. The first field must not receive it either.
    for (const auto& setOut : outOfReach) {
        setOut(true);
        e.input().TypeText("c");
        e.Frame();
        setOut(false);
        e.Frame();
        EXPECT_EQ(second->text, "b");
        EXPECT_EQ(first->text, "a");
    }
}

}  // namespace
