#pragma once

#include <string>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Component;
class Engine;

// Work deferred on behalf of components: routines waiting for a time, a frame or a condition, and calls by
// name that fall due once or repeatedly. Both end with their owner (Forget), and run once per frame after the
// updates, in the order they were started.
class Scheduler {
public:
    explicit Scheduler(const Engine& engine) : engine_(engine) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait, then keeps it until it ends or its owner stops it.
    void StartRoutine(Component* owner, Routine routine);
    void StopRoutinesOf(const Component* owner);
    // Resumes the routines whose wait ended.
    void RunRoutines();

    // A repeat of zero or less calls the method once.
    void AddInvoke(Component* owner, const std::string& method, double delay, double repeat);
    // An empty method cancels every call of the owner.
    void CancelInvokes(const Component* owner, const std::string& method);
    bool HasInvoke(const Component* owner, const std::string& method) const;
    // Calls the methods that are due.
    void RunInvokes();

    // The engine time at which the next routine wakes or call falls due: now for a routine that waits for a
    // frame, and for one that waits for a condition (tested every frame) when conditionsDue; infinity when
    // nothing waits.
    double NextDue(bool conditionsDue = true) const;

    // The owner is going away: its routines stop and its calls are cancelled.
    void Forget(const Component* owner);
    // Destroys every routine left (the engine is going away).
    void Clear();

private:
    struct RoutineEntry {
        Component* owner;
        Routine::Handle handle;
    };
    struct InvokeEntry {
        Component* owner;
        std::string method;
        double due;
        double repeat;
        bool cancelled = false;
    };

    const Engine& engine_;
    std::vector<RoutineEntry> routines_;
    Routine::Handle running_{};
    const Component* runningOwner_ = nullptr;
    bool runningStopped_ = false;
    std::vector<InvokeEntry> invokes_;
};

}  // namespace engine
