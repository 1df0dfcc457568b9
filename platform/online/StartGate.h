#pragma once

#include <functional>
#include <vector>

namespace online {

// Room messages that reach a scene before it has run its start steps (the scene of a slow device comes up
// while the other device already plays) wait here, in order, and are handled once the scene is set up.
// Handling them at once would meet a game that is not there yet; dropping them would lose the other
// device's moves for good.
class StartGate {
public:
    // Handles the message now when the gate is open; otherwise keeps it.
    void Pass(std::function<void()> handle);
    // The scene is set up: handles what was kept, in the order it came; from now on messages pass at once.
    void Open();
    bool IsOpen() const { return open_; }
    std::size_t Held() const { return held_.size(); }

private:
    bool open_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace online
