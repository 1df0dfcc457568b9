#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/shell/CoinTag.h"
#include "platform/shell/Profile.h"

namespace shell {

// Where the profile lives. Each request answers once through `done`, either at once (the embedded database)
// or later on the main thread (a network backend); `ok` means the change is durable on the backend's side.
class ProfileBackend {
public:
    struct Result {
        bool ok = false;
        Profile profile;    // the profile after the request, when ok
        std::string error;  // why it failed, when not ok
    };
    using Done = std::function<void(const Result&)>;

    virtual ~ProfileBackend() = default;

    // Loads the player's profile, creating it from the defaults when there is none.
    virtual void Load(const ProfileDefaults& defaults, Done done) = 0;
    // n > 0. A subtraction that would make the balance negative is refused.
    virtual void AddCoins(int64_t n, const CoinTag& tag, Done done) = 0;
    virtual void SubtractCoins(int64_t n, const CoinTag& tag, Done done) = 0;
    // Sets the given keys; other keys stay.
    virtual void UpdateUserData(const std::map<std::string, std::string>& data, Done done) = 0;
    // Adds each value to its statistic (a missing one starts at 0).
    virtual void UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) = 0;
    // Reads the profile again, for changes made outside this client's requests (an operator's refusal of a
    // cash-out gives coins back). A backend that only this client changes has nothing new: not ok, no error.
    virtual void Refresh(Done done) { done(Result{}); }
    // Where the profile lives and whether it answers, for the menu; empty: nothing worth saying.
    virtual std::string ConnectionLine() const { return ""; }
};

}  // namespace shell
