#include "platform/engine/Animator.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"

namespace engine {

Animator::State& Animator::AddState(const std::string& name, double duration, bool loop) {
    if (default_.empty()) {
        default_ = name;
    }
    State& state = states_[name];
    state.name = name;
    state.duration = duration;
    state.loop = loop;
    return state;
}

void Animator::AddTriggerTransition(const std::string& from, const std::string& trigger,
                                    const std::string& to) {
    transitions_.push_back({from, trigger, "", 0, to});
}

void Animator::AddIntTransition(const std::string& from, const std::string& parameter, int value,
                                const std::string& to) {
    transitions_.push_back({from, "", parameter, value, to});
}

void Animator::SetDefaultState(const std::string& name) {
    default_ = name;
}
void Animator::SetTrigger(const std::string& trigger) {
    triggers_.insert(trigger);
}
void Animator::ResetTrigger(const std::string& trigger) {
    triggers_.erase(trigger);
}
void Animator::SetInteger(const std::string& parameter, int value) {
    ints_[parameter] = value;
}

int Animator::GetInteger(const std::string& parameter) const {
    auto it = ints_.find(parameter);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::Play(const std::string& state) {
    Enter(state);
}

const Animator::State* Animator::Current() const {
    return currentState_;
}

void Animator::Enter(const std::string& name) {
    current_ = name;
    auto it = states_.find(name);
    currentState_ = it == states_.end() ? nullptr : &it->second;
    stateTime_ = 0;
    ended_ = false;
    ApplyFrame();
}

void Animator::OnEnable() {
    engine().RegisterAnimator(this, true);
    if (current_.empty() && !default_.empty()) {
        Enter(default_);
    }
}

void Animator::OnDisable() {
    engine().RegisterAnimator(this, false);
}

void Animator::ApplyFrame() {
    const State* s = Current();
    if (!s) {
        return;
    }
    float t = s->duration > 0 ? static_cast<float>(std::min(1.0, stateTime_ / s->duration)) : 1.f;
    if (!s->sprites.empty()) {
        size_t frame = std::min(s->sprites.size() - 1, static_cast<size_t>(t * s->sprites.size()));
        const std::string& sprite = s->sprites[frame];
        if (auto* r = object().Get<SpriteRenderer>()) {
            r->sprite = sprite;
        } else if (auto* i = object().Get<Image>()) {
            i->sprite = sprite;
        }
    }
    if (s->apply) {
        s->apply(object(), t);
    }
}

double Animator::SecondsToStateEnd() const {
    if (current_.empty()) {
        return default_.empty() ? std::numeric_limits<double>::infinity() : 0;
    }
    const State* s = Current();
    if (!s || ended_ || speed <= 0) {
        return std::numeric_limits<double>::infinity();
    }
    return std::max(0.0, (s->duration - stateTime_) / speed);
}

void Animator::Advance(double dt) {
    if (current_.empty() && !default_.empty()) {
        Enter(default_);
    }
    // Transitions first: a trigger set this frame switches the state before time moves on.
    for (const Transition& tr : transitions_) {
        // Cheapest tests first: most frames set no trigger.
        bool fire = false;
        if (!tr.trigger.empty()) {
            fire =
                !triggers_.empty() && triggers_.count(tr.trigger) && (tr.from.empty() || tr.from == current_);
            if (fire) {
                triggers_.erase(tr.trigger);
            }
        } else if (!tr.intParameter.empty()) {
            fire = (tr.from.empty() || tr.from == current_) && GetInteger(tr.intParameter) == tr.intValue &&
                   tr.to != current_;
        }
        if (fire) {
            Enter(tr.to);
            break;
        }
    }
    const State* s = Current();
    if (!s) {
        return;
    }
    if (ended_) {
        return;  // a finished state holds its last frame
    }
    stateTime_ += dt * speed;
    ApplyFrame();
    if (stateTime_ + 1e-9 < s->duration) {
        return;
    }
    ended_ = !s->loop;
    std::string endEvent = s->endEvent;
    std::string next = s->next;
    if (s->loop) {
        stateTime_ = s->duration > 0 ? std::fmod(stateTime_, s->duration) : 0;
    }
    if (!endEvent.empty()) {
        object().SendMessage(endEvent);
    }
    if (!s->loop && !next.empty() && current_ == s->name) {
        Enter(next);
    }
}

void Animator::DumpFields(nlohmann::json& out) const {
    out["state"] = current_;
    out["stateTime"] = stateTime_;
}

}  // namespace engine
