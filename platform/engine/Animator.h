#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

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

    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    void SetInteger(const std::string& parameter, int value);
    int GetInteger(const std::string& parameter) const;
    void Play(const std::string& state);  // enters the state at once

    const std::string& currentState() const { return current_; }
    // Seconds until the current state ends (or loops); 0 with a default state yet to enter, infinity when the
    // state has ended or the animator stands still.
    double SecondsToStateEnd() const;
    double stateTime() const { return stateTime_; }
    float speed = 1;

    // Advanced by the engine each frame, after routines and calls by name.
    void Advance(double dt);

    const char* TypeName() const override { return "Animator"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Enter(const std::string& name);
    void ApplyFrame();
    const State* Current() const;

    std::map<std::string, State> states_;
    std::vector<Transition> transitions_;
    std::set<std::string> triggers_;
    std::map<std::string, int> ints_;
    std::string default_;
    std::string current_;
    const State* currentState_ = nullptr;  // map nodes stay put, so this stays valid
    double stateTime_ = 0;
    bool ended_ = false;
};

}  // namespace engine
