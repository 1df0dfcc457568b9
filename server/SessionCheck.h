#pragma once

#include <functional>
#include <optional>
#include <string>

namespace server {

// Who a hello's session token belongs to, as the room service asks on its loop thread, which never waits on a
// store: what is known now is answered at once, the rest is looked up elsewhere and answered later.
class SessionCheck {
public:
    virtual ~SessionCheck() = default;
    // The token's player; an empty string for a token known to be invalid; nullopt when it has to be looked
    // up.
    virtual std::optional<std::string> Known(const std::string& token) = 0;
    // Looks the token up away from the calling thread; `answer` is called once, from any thread, with the
    // player (empty: no valid session).
    virtual void Lookup(const std::string& token, std::function<void(const std::string& player)> answer) = 0;
};

}  // namespace server
