#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "server/Outbox.h"

namespace server {

// Answers of session lookups, handed from the thread that looked them up to the room service's loop, which
// takes them between passes.
class SessionAnswers {
public:
    struct Answer {
        std::uint64_t lookup = 0;  // the Session's sessionLookup it answers
        PeerId peer = 0;
        std::string player;  // empty: no valid session
    };

    void Put(Answer answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    std::vector<Answer> TakeAll() {
        std::vector<Answer> taken;
        std::lock_guard lock(mutex_);
        taken.swap(answers_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<Answer> answers_;
};

}  // namespace server
