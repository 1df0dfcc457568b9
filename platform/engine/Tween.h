#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Object;
class Engine;

enum class Ease { Linear, OutQuad, InOutQuad, OutBack };

// Moves objects over time: to a world position, or only the height. The completion callback runs once, in the
// frame the tween reaches its end. A tween of a destroyed object stops silently.
class TweenSystem {
public:
    using Id = uint64_t;
    explicit TweenSystem(Engine& engine) : engine_(engine) {}

    Id Move(Object* object, Vec3 target, double seconds, std::function<void()> onComplete = {},
            Ease ease = Ease::OutQuad);
    Id MoveY(Object* object, float targetY, double seconds, std::function<void()> onComplete = {},
             Ease ease = Ease::OutQuad);
    Id Scale(Object* object, Vec3 target, double seconds, std::function<void()> onComplete = {},
             Ease ease = Ease::OutQuad);
    void Kill(Object* object);
    bool IsTweening(const Object* object) const;

    // Moves every tween by steps of dt (several steps: where nothing falls due, as the frames would have).
    void Advance(double dt, int steps = 1);
    // Seconds until the next tween with a completion callback ends (a little early rather than late: sums of
    // frame times round), infinity when none runs; whether any tween runs at all.
    double SecondsToNextCompletion() const;
    bool Running() const;
    void Forget(const Object* object);

private:
    enum class What { Position, Height, Scale };
    struct Entry {
        Id id;
        Object* object;
        What what;
        Vec3 from, to;
        double seconds, elapsed = 0;
        Ease ease;
        std::function<void()> onComplete;
        bool started = false;
        bool dead = false;
    };
    Id Add(Object* object, What what, Vec3 to, double seconds, std::function<void()> onComplete, Ease ease);

    Engine& engine_;
    std::vector<Entry> entries_;
    Id next_ = 1;
};

float Eased(Ease ease, float t);

}  // namespace engine
