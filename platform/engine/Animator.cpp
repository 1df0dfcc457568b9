#include "platform/engine/Animator.h"

#include <cmath>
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
    resolvedStale_ = true;
    transitionsPending_ = true;
    return state;
}

void Animator::AddTriggerTransition(const std::string& from, const std::string& trigger,
                                    const std::string& to) {
    ParameterId(trigger);
    transitions_.push_back({from, trigger, "", 0, to});
    resolvedStale_ = true;
    transitionsPending_ = true;
}

void Animator::AddIntTransition(const std::string& from, const std::string& parameter, int value,
                                const std::string& to) {
    ParameterId(parameter);
    transitions_.push_back({from, "", parameter, value, to});
    resolvedStale_ = true;
    transitionsPending_ = true;
}

void Animator::SetDefaultState(const std::string& name) {
    default_ = name;
}

int Animator::ParameterId(const std::string& name) {
    auto [it, added] = parameterIds_.emplace(name, static_cast<int>(parameterIds_.size()));
    if (added) {
        triggers_.push_back(0);
        ints_.push_back(0);
    }
    return it->second;
}

void Animator::SetTrigger(int id) {
    if (id < 0 || id >= static_cast<int>(triggers_.size())) {
        return;
    }
    if (!triggers_[id]) {
        triggers_[id] = 1;
        ++triggersSet_;
    }
    transitionsPending_ = true;
}

void Animator::ResetTrigger(const std::string& trigger) {
    auto it = parameterIds_.find(trigger);
    if (it != parameterIds_.end() && triggers_[it->second]) {
        triggers_[it->second] = 0;
        --triggersSet_;
    }
}

void Animator::SetInteger(int id, int value) {
    if (id < 0 || id >= static_cast<int>(ints_.size())) {
        return;
    }
    if (ints_[id] != value) {
        ints_[id] = value;
        transitionsPending_ = true;
    }
}

int Animator::GetInteger(const std::string& parameter) const {
    auto it = parameterIds_.find(parameter);
    return it == parameterIds_.end() ? 0 : ints_[it->second];
}

void Animator::Play(const std::string& state) {
    Enter(state);
}

const Animator::State* Animator::Current() const {
    return currentState_;
}

void Animator::Enter(const std::string& name) {
    auto it = states_.find(name);
    Enter(it == states_.end() ? nullptr : &it->second, name);
}

void Animator::Enter(const State* state, const std::string& name) {
    current_ = name;
    currentState_ = state;
    stateTime_ = 0;
    ended_ = false;
    transitionsPending_ = true;
    ApplyFrame();
}

void Animator::Resolve() {
    resolvedStale_ = false;
    resolved_.clear();
    auto state = [this](const std::string& name) -> const State* {
        auto it = states_.find(name);
        return it == states_.end() ? nullptr : &it->second;
    };
    for (const Transition& tr : transitions_) {
        Resolved r{tr.from.empty(), state(tr.from), -1, -1, tr.intValue, state(tr.to), &tr};
        if (!tr.trigger.empty()) {
            r.trigger = parameterIds_.at(tr.trigger);
        } else if (!tr.intParameter.empty()) {
            r.parameter = parameterIds_.at(tr.intParameter);
        }
        resolved_.push_back(r);
    }
}

bool Animator::IsCurrent(const State* state, const std::string& name) const {
    // A name that is no state can still be current (Play of an unknown name): compare names then.
    return state ? state == currentState_ : name == current_;
}

// Fires the first transition that holds (only finds it, without fire); true if one held.
bool Animator::TestTransitions(bool fire) {
    if (resolvedStale_) {
        Resolve();
    }
    for (const Resolved& tr : resolved_) {
        bool holds = false;
        if (tr.trigger >= 0) {
            holds = triggersSet_ > 0 && triggers_[tr.trigger] &&
                    (tr.anyFrom || IsCurrent(tr.from, tr.names->from));
        } else if (tr.parameter >= 0) {
            holds = (tr.anyFrom || IsCurrent(tr.from, tr.names->from)) && ints_[tr.parameter] == tr.value &&
                    !IsCurrent(tr.to, tr.names->to);
        }
        if (!holds) {
            continue;
        }
        if (fire) {
            if (tr.trigger >= 0) {
                triggers_[tr.trigger] = 0;
                --triggersSet_;
            }
            Enter(tr.to, tr.names->to);
        }
        return true;
    }
    return false;
}

double Animator::SecondsToEvent() const {
    if (transitionsPending_ || (current_.empty() && !default_.empty())) {
        return 0;
    }
    const State* s = Current();
    if (!s || ended_ || speed <= 0) {
        return std::numeric_limits<double>::infinity();
    }
    if (s->endEvent.empty() && (s->loop || s->next.empty())) {
        return std::numeric_limits<double>::infinity();
    }
    return std::max(0.0, (s->duration - stateTime_) / speed);
}

bool Animator::Playing() const {
    return Current() && !ended_ && speed != 0;
}

void Animator::OnEnable() {
    engine().RegisterAnimator(this, true);
    // Enabling again after a pause keeps the state and its time; only the first time enters the
    // default.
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
        if (object().components().size() != componentsSeen_) {
            componentsSeen_ = object().components().size();
            renderer_ = object().Get<SpriteRenderer>();
            image_ = renderer_ ? nullptr : object().Get<Image>();
        }
        if (renderer_) {
            renderer_->sprite = sprite;
        } else if (image_) {
            image_->sprite = sprite;
        }
    }
    if (s->apply) {
        s->apply(object(), t);
    }
}

void Animator::Advance(double dt, int steps) {
    for (int step = 0; step < steps; ++step) {
        if (!AdvanceStep(dt, step + 1 == steps)) {
            return;
        }
    }
}

// One frame's worth; the frame is applied when drawn (draw) or when the state ends. False once the state
// holds still.
bool Animator::AdvanceStep(double dt, bool draw) {
    if (current_.empty() && !default_.empty()) {
        Enter(default_);
    }
    // Transitions first: a trigger set this frame switches the state before time moves on.
    // One transition a frame; the next frame tests again only if another one holds already.
    if (transitionsPending_) {
        transitionsPending_ = TestTransitions(true) && TestTransitions(false);
    }
    const State* s = Current();
    if (!s) {
        return false;
    }
    if (ended_) {
        return false;  // a finished state holds its last frame
    }
    stateTime_ += dt * speed;
    const bool atEnd = !(stateTime_ + 1e-9 < s->duration);
    if (draw || atEnd) {
        ApplyFrame();
    }
    if (!atEnd) {
        return true;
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
    return true;
}

void Animator::DumpFields(nlohmann::json& out) const {
    out["state"] = current_;
    out["stateTime"] = stateTime_;
}

}  // namespace engine
