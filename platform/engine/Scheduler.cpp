#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace engine {

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (auto& entry : routines_) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    routines_.clear();
}

void Scheduler::Forget(const Component* owner) {
    StopRoutinesOf(owner);
    CancelInvokes(owner, "");
}

// ---- routines ----

void Scheduler::StartRoutine(Component* owner, Routine routine) {
    // Takes the frame over from the Routine, whose destructor would otherwise destroy it on
    // return.
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return;
    }
    // A running routine may start another, so the outer one's state is saved here and put back
    // after the nested resume.
    Routine::Handle outer = running_;
    const Component* outerOwner = runningOwner_;
    bool outerStopped = runningStopped_;
    running_ = handle;
    runningOwner_ = owner;
    runningStopped_ = false;
    handle.resume();
    bool stopped = runningStopped_;
    running_ = outer;
    runningOwner_ = outerOwner;
    runningStopped_ = outerStopped || (outer && outerOwner == owner && stopped);
    // A routine that ends before its first wait is never stored.
    if (handle.done() || stopped) {
        handle.destroy();
        return;
    }
    routines_.push_back({owner, handle});
}

void Scheduler::StopRoutinesOf(const Component* owner) {
    if (running_ && runningOwner_ == owner) {
        runningStopped_ = true;  // the routine running right now is destroyed once it suspends
    }
    for (auto& entry : routines_) {
        if (entry.owner == owner && entry.handle) {
            if (entry.handle != running_) {
                entry.handle.destroy();
            }
            entry.handle = {};
        }
    }
}

void Scheduler::RunRoutines() {
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h) {
            continue;
        }
        // A negative limit is unset, so only the kind of wait that the awaitable filled in holds
        // the routine back.
        const RoutineWait& wait = h.promise().wait;
        bool due = true;
        if (wait.untilTime >= 0 && engine_.Time() + kTimeEpsilon < wait.untilTime) {
            due = false;
        }
        if (wait.untilFrame >= 0 && engine_.FrameCount() < wait.untilFrame) {
            due = false;
        }
        if (due && wait.until && !wait.until()) {
            due = false;
        }
        if (!due) {
            continue;
        }
        // Must come before the resume: the routine writes its next wait while it runs, and
        // clearing afterwards would lose it.
        h.promise().wait = {};
        running_ = h;
        runningOwner_ = routines_[i].owner;
        runningStopped_ = false;
        h.resume();
        running_ = {};
        runningOwner_ = nullptr;
        if (runningStopped_ || h.done()) {
            h.destroy();
            // StopRoutinesOf cleared the entry already when stopped; clear it when done.
            if (routines_[i].handle == h) {
                routines_[i].handle = {};
            }
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

double Scheduler::NextDue(bool conditionsDue) const {
    double next = std::numeric_limits<double>::infinity();
    for (const RoutineEntry& entry : routines_) {
        if (!entry.handle) {
            continue;
        }
        const RoutineWait& wait = entry.handle.promise().wait;
        if (wait.until && !conditionsDue) {
            continue;
        }
        if (wait.until || wait.untilFrame >= 0) {
            return engine_.Time();
        }
        next = std::min(next, std::max(wait.untilTime, engine_.Time()));
    }
    for (const InvokeEntry& entry : invokes_) {
        if (!entry.cancelled) {
            next = std::min(next, std::max(entry.due, engine_.Time()));
        }
    }
    return next;
}

// ---- calls by name ----

void Scheduler::AddInvoke(Component* owner, const std::string& method, double delay, double repeat) {
    // A negative delay counts as zero, so the call is due at the next RunInvokes.
    invokes_.push_back({owner, method, engine_.Time() + std::max(0.0, delay), repeat});
}

void Scheduler::CancelInvokes(const Component* owner, const std::string& method) {
    for (auto& entry : invokes_) {
        if (entry.owner == owner && (method.empty() || entry.method == method)) {
            entry.cancelled = true;
        }
    }
}

bool Scheduler::HasInvoke(const Component* owner, const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return !e.cancelled && e.owner == owner && (method.empty() || e.method == method);
    });
}

void Scheduler::RunInvokes() {
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || engine_.Time() + kTimeEpsilon < invokes_[i].due) {
            continue;
        }
        Component* owner = invokes_[i].owner;
        // Copied because CallMethod may add invokes, and growing the vector would invalidate a
        // reference into it.
        std::string method = invokes_[i].method;
        if (invokes_[i].repeat > 0) {
            // Counts from the previous due time, not from now, so late frames do not add up: due
            // 1.0 with repeat 0.5, called at 1.02, is next due at 1.5.
            invokes_[i].due += invokes_[i].repeat;
        } else {
            // Marked before the call, so the method can schedule itself again and HasInvoke no
            // longer counts this entry.
            invokes_[i].cancelled = true;
        }
        owner->CallMethod(method);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
