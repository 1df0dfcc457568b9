#include "platform/engine/Tween.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Object.h"

namespace engine {

float Eased(Ease ease, float t) {
    // Time past the end gives the end value, since every curve maps 0 to 0 and 1 to 1.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The two halves meet at 0.5; t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Goes past 1 before settling: at t = 0.5, u is -0.5 and the result is about 1.09.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

TweenSystem::Id TweenSystem::Add(Object* object, What what, Vec3 to, double seconds,
                                 std::function<void()> onComplete, Ease ease) {
    // The start value stays empty until the first Advance. Negative seconds become 0, which
    // finishes the tween in that first step.
    Entry e{next_++, object, what, {}, to, std::max(0.0, seconds), 0, ease, std::move(onComplete)};
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

TweenSystem::Id TweenSystem::Move(Object* object, Vec3 target, double seconds,
                                  std::function<void()> onComplete, Ease ease) {
    return Add(object, What::Position, target, seconds, std::move(onComplete), ease);
}

TweenSystem::Id TweenSystem::MoveY(Object* object, float targetY, double seconds,
                                   std::function<void()> onComplete, Ease ease) {
    return Add(object, What::Height, {0, targetY, 0}, seconds, std::move(onComplete), ease);
}

TweenSystem::Id TweenSystem::Scale(Object* object, Vec3 target, double seconds,
                                   std::function<void()> onComplete, Ease ease) {
    return Add(object, What::Scale, target, seconds, std::move(onComplete), ease);
}

void TweenSystem::Kill(Object* object) {
    for (auto& e : entries_) {
        if (e.object == object) {
            e.dead = true;
        }
    }
}

bool TweenSystem::IsTweening(const Object* object) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.object == object && !e.dead; });
}

double TweenSystem::SecondsToNextCompletion() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Entry& e : entries_) {
        if (e.dead || !e.object || !e.onComplete) {
            continue;
        }
        // The end is tested on a float ratio, which reaches 1 a few parts in 10^8 before the time does.
        next = std::min(next, std::max(0.0, e.seconds - e.elapsed - e.seconds * 1e-7));
    }
    return next;
}

bool TweenSystem::Running() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead && e.object; });
}

void TweenSystem::Forget(const Object* object) {
    for (auto& e : entries_) {
        if (e.object == object) {
            e.dead = true;
            // The pointer is dropped as well, because the object may no longer exist when Advance
            // next runs.
            e.object = nullptr;
        }
    }
}

void TweenSystem::Advance(double dt, int steps) {
    if (steps < 1) {
        return;
    }
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || !entries_[i].object) {
            continue;
        }
        Entry& e = entries_[i];
        Object* o = e.object;
        if (!e.started) {
            // Starting values are read when the tween first runs, so chained tweens start where the last
            // ended.
            e.started = true;
            e.from = e.what == What::Scale ? o->localScale : o->position();
        }
        // Step by step as frames add up, so the end comes at the same step; drawn once, at the last.
        float t = 0;
        for (int step = 0; step < steps && t < 1.f; ++step) {
            e.elapsed += dt;
            t = e.seconds > 0 ? static_cast<float>(e.elapsed / e.seconds) : 1.f;
        }
        float k = Eased(e.ease, t);
        switch (e.what) {
            case What::Position:
                o->SetPosition(Vec3::Lerp(e.from, e.to, k));
                break;
            case What::Height: {
                Vec3 p = o->position();
                p.y = e.from.y + (e.to.y - e.from.y) * k;
                o->SetPosition(p);
                break;
            }
            case What::Scale:
                o->localScale = Vec3::Lerp(e.from, e.to, k);
                break;
        }
        if (t >= 1.f) {
            entries_[i].dead = true;
            auto done = std::move(entries_[i].onComplete);
            if (done) {
                done();  // may add tweens: entries_ can grow here
            }
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

}  // namespace engine
