#include "server/nodes/DirectoryWorker.h"

namespace server::nodes {

DirectoryWorker::DirectoryWorker() : thread_([this] { Run(); }) {}

DirectoryWorker::~DirectoryWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DirectoryWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++unanswered_;
    }
    wake_.notify_one();
}

void DirectoryWorker::Answer(std::function<void()> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::size_t DirectoryWorker::Deliver() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(answers_);
    }
    for (auto& answer : ready)
        answer();
    return ready.size();
}

bool DirectoryWorker::Busy() const {
    std::lock_guard lock(mutex_);
    return unanswered_ > 0 || !answers_.empty();
}

void DirectoryWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, with nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        --unanswered_;
    }
}

}  // namespace server::nodes
