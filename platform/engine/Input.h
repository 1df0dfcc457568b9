#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    Vec2 screen;  // pixels, origin top left
};

// Input gathered between frames (by the window or a script) and handed to the scene at the next frame.
class Input {
public:
    void PushPointer(PointerEvent event) { pending_.push_back(event); }
    void PressBack() { backPending_ = true; }
    void TypeText(const std::string& text) { textPending_ += text; }
    void PressBackspace() { backspacePending_++; }
    void PressEnter() { enterPending_ = true; }

    // During a frame: whether the back key went down since the last frame.
    bool BackPressed() const { return back_; }
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return held_; }

    // Called by the engine at the start of a frame.
    std::vector<PointerEvent> TakePointerEvents() {
        std::vector<PointerEvent> out;
        out.swap(pending_);
        return out;
    }
    void BeginFrame() {
        back_ = backPending_;
        backPending_ = false;
    }
    std::string TakeText() {
        std::string out;
        out.swap(textPending_);
        return out;
    }
    int TakeBackspaces() {
        int n = backspacePending_;
        backspacePending_ = 0;
        return n;
    }
    bool TakeEnter() {
        bool e = enterPending_;
        enterPending_ = false;
        return e;
    }
    void SetPointer(Vec2 p, bool held) {
        pointer_ = p;
        held_ = held;
    }

private:
    std::vector<PointerEvent> pending_;
    bool backPending_ = false;
    bool back_ = false;
    std::string textPending_;
    int backspacePending_ = 0;
    bool enterPending_ = false;
    Vec2 pointer_;
    bool held_ = false;
};

}  // namespace engine
