#pragma once

namespace render {

// When the window may rest. While something changes (a picture drawn, input, an engine tween, animation or
// per-frame routine) frames go at the screen's rate; once a few frames in a row changed nothing the window
// waits for an event, for the engine's next timer, or for the longest rest, whichever comes first.
class RestPolicy {
public:
    // Frames in a row that change nothing before the window rests: a component started by a change, or a
    // picture made on another thread, shows on one of them.
    static constexpr int kSettleFrames = 3;
    // The longest rest: the room service and HTTP are polled once a frame, and the real clock counts no more
    // than this much of a pause (a longer one would slow every engine timer).
    static constexpr double kLongestRest = 0.1;

    // After a frame: whether it changed something, and seconds until the engine's next timer (infinity:
    // none). Returns the seconds to rest before the next frame; 0: the next frame goes at the screen's rate.
    double After(bool changed, double dueIn);

private:
    int quietFrames_ = 0;
};

}  // namespace render
