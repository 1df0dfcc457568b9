#include "server/process/SessionLookups.h"

#include "platform/room/Log.h"

namespace server::process {

SessionLookups::SessionLookups(backend::Service& service, std::size_t maxWaiting)
    : service_(service), maxWaiting_(maxWaiting), thread_([this] { Run(); }) {}

SessionLookups::~SessionLookups() {
    Stop();
}

std::optional<std::string> SessionLookups::Known(const std::string& token) {
    {
        // Stopped: the service may be gone, and nobody is welcomed any more.
        std::lock_guard lock(mutex_);
        if (stopping_)
            return std::string();
    }
    return service_.CachedPlayerForToken(token);
}

void SessionLookups::Lookup(const std::string& token, std::function<void(const std::string& player)> answer) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && waiting_.size() < maxWaiting_) {
            waiting_.push_back({token, std::move(answer)});
            changed_.notify_one();
            return;
        }
    }
    room::LogWarning("session lookups: " + std::to_string(maxWaiting_) +
                     " wait for the store already; a hello is refused");
    answer("");
}

void SessionLookups::Stop() {
    std::deque<Waiting> left;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable())
            return;
        stopping_ = true;
        left.swap(waiting_);
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    for (Waiting& w : left)
        w.answer("");
}

void SessionLookups::Run() {
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        next.answer(service_.PlayerForToken(next.token));
    }
}

}  // namespace server::process
