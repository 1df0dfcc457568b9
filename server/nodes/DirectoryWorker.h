#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace server::nodes {

// The thread on which a room node talks to its directory, so that the loop serving the rooms never
// waits on the network: jobs run in the order they were posted, and the answers they post back run
// on the loop when it calls Deliver.
class DirectoryWorker {
public:
    DirectoryWorker();
    // Runs the jobs still queued (what the directory must still hear), then stops.
    ~DirectoryWorker();
    DirectoryWorker(const DirectoryWorker&) = delete;
    DirectoryWorker& operator=(const DirectoryWorker&) = delete;

    void Post(std::function<void()> job);
    // From a job: runs answer on the loop, at its next Deliver.
    void Answer(std::function<void()> answer);
    // On the loop: runs the answers that arrived. Returns how many.
    std::size_t Deliver();
    // Jobs posted whose answers the loop has not run yet (with Answer, one each) or that still run.
    bool Busy() const;

    // Runs f on the worker and waits for its result (or its exception): for what must be done before
    // the loop goes on, such as a node's first heartbeat.
    template <typename F>
    auto Call(F f) -> decltype(f()) {
        using Result = decltype(f());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(f));
        std::future<Result> result = task->get_future();
        Post([task] { (*task)(); });
        return result.get();
    }

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::function<void()>> answers_;
    std::size_t unanswered_ = 0;  // jobs queued or running
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace server::nodes
