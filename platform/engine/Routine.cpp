/*
 * Manages ownership of the coroutine frame and stores each wait in the promise, where
 * Scheduler::RunRoutines tests it.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to learn its type. Returning normally lets the coroutine reach its final
        // suspend, so done() becomes true.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = o.handle_;
        // Leaves one owner, so the frame is not destroyed twice.
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    // Here -1 marks the frame limit as unset.
    h.promise().wait = RoutineWait{Engine::Current().Time() + seconds, -1, {}};
}

void WaitFrames::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait{-1, Engine::Current().FrameCount() + frames, {}};
}

}  // namespace engine
