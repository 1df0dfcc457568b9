#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace MultiPlayerChess {

// An event of the board view: any number of listeners, called in the order they were added. Raising one with
// no listener does nothing.
template <typename... Args>
class ViewEvent {
public:
    using Listener = std::function<void(Args...)>;

    void Add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void Clear() { listeners_.clear(); }
    void Raise(Args... args) const {
        // A copy: a listener may add or clear listeners, or end the scene.
        const std::vector<Listener> now = listeners_;
        for (const Listener& listener : now) {
            listener(args...);
        }
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace MultiPlayerChess
