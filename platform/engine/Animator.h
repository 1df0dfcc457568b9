#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Image;
class SpriteRenderer;

// An animation controller: named states of a set duration, switched by triggers and integer parameters.
// A state may flip through sprites and move its object (through `apply`), and may name an end event: a method
// called, by name, on the components of the same object when the state has played to its end.
class Animator : public Component {
public:
    struct State {
        std::string name;
        double duration = 1;
        bool loop = false;
        std::vector<std::string> sprites;             // flip-book frames over the duration
        std::function<void(Object&, float t)> apply;  // t runs 0..1 over the state
        std::string endEvent;                         // method called at the end of each play
        std::string next;                             // state entered after the end (non-looping states)
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string trigger;
        std::string intParameter;
        int intValue = 0;
        std::string to;
    };

    // Adds a state (the first added is the default); set its other fields on the returned record.
    State& AddState(const std::string& name, double duration, bool loop = false);
    void AddTriggerTransition(const std::string& from, const std::string& trigger, const std::string& to);
    void AddIntTransition(const std::string& from, const std::string& parameter, int value,
                          const std::string& to);
    void SetDefaultState(const std::string& name);

    // Triggers and integer parameters share one set of names; a caller that sets one often resolves its name
    // once with ParameterId and uses the integer forms.
    int ParameterId(const std::string& name);
    void SetTrigger(const std::string& trigger) { SetTrigger(ParameterId(trigger)); }
    void SetTrigger(int id);
    void ResetTrigger(const std::string& trigger);
    void SetInteger(const std::string& parameter, int value) { SetInteger(ParameterId(parameter), value); }
    void SetInteger(int id, int value);
    int GetInteger(const std::string& parameter) const;
    void Play(const std::string& state);  // enters the state at once

    const std::string& currentState() const { return current_; }
    double stateTime() const { return stateTime_; }
    float speed = 1;

    // Advanced by the engine each frame, after routines and calls by name; by several steps of dt where
    // nothing falls due (the frame drawn once, at the last).
    void Advance(double dt, int steps = 1);
    // Seconds until this animator next does something other than play on: 0 when a transition is to be
    // tested at the next frame, infinity when nothing is coming (a state at rest, or one that plays on
    // without an end event or a next state).
    double SecondsToEvent() const;
    // Whether the current state still moves (playing, or looping).
    bool Playing() const;
    // Whether Advance would do nothing: no transition to test and a state that has played to its end.
    bool AtRest() const {
        return !transitionsPending_ && (ended_ || !currentState_) && !(current_.empty() && !default_.empty());
    }

    const char* TypeName() const override { return "Animator"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // A transition with its names resolved: states by address, parameters by id.
    struct Resolved {
        bool anyFrom;
        const State* from;  // null when the name is no state (then compared by name)
        int trigger;        // -1: an integer transition
        int parameter;
        int value;
        const State* to;
        const Transition* names;
    };
    void Enter(const std::string& name);
    void Enter(const State* state, const std::string& name);  // state: null when the name is none
    void ApplyFrame();
    const State* Current() const;
    void Resolve();
    bool IsCurrent(const State* state, const std::string& name) const;
    bool TestTransitions(bool fire);
    bool AdvanceStep(double dt, bool draw);

    std::map<std::string, State> states_;
    std::vector<Transition> transitions_;
    std::vector<Resolved> resolved_;
    bool resolvedStale_ = true;
    std::map<std::string, int> parameterIds_;
    std::vector<char> triggers_;  // by parameter id
    std::vector<int> ints_;       // by parameter id
    int triggersSet_ = 0;
    // Transitions depend only on the state, the triggers and the integers: they are tested again only after
    // one of those changed.
    bool transitionsPending_ = true;
    std::string default_;
    std::string current_;
    const State* currentState_ = nullptr;  // map nodes stay put, so this stays valid
    double stateTime_ = 0;
    bool ended_ = false;
    // Where the sprites go, looked up again when the object's components change.
    SpriteRenderer* renderer_ = nullptr;
    Image* image_ = nullptr;
    size_t componentsSeen_ = 0;
    friend class Engine;
    bool registered_ = false;  // in the engine's list of animators to advance
};

}  // namespace engine
