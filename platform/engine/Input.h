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
    // Keyboard edits for the focused text field, kept in the order they were made.
    struct TextEdit {
        enum class Kind { Text, Backspace, Enter };
        Kind kind;
        std::string text;
    };
    void TypeText(const std::string& text) { edits_.push_back({TextEdit::Kind::Text, text}); }
    void PressBackspace() { edits_.push_back({TextEdit::Kind::Backspace, {}}); }
    void PressEnter() { edits_.push_back({TextEdit::Kind::Enter, {}}); }

    // During a frame: whether the back key went down since the last frame.
    bool BackPressed() const { return back_; }
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return held_; }

    // Whether input waits for the next frame.
    bool Pending() const { return !pending_.empty() || backPending_ || !edits_.empty(); }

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
    std::vector<TextEdit> TakeTextEdits() {
        std::vector<TextEdit> out;
        out.swap(edits_);
        return out;
    }
    void SetPointer(Vec2 p, bool held) {
        pointer_ = p;
        held_ = held;
    }

private:
    std::vector<PointerEvent> pending_;
    bool backPending_ = false;
    bool back_ = false;
    std::vector<TextEdit> edits_;
    Vec2 pointer_;
    bool held_ = false;
};

}  // namespace engine
