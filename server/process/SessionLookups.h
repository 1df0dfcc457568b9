#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "server/SessionCheck.h"
#include "server/backend/Service.h"

namespace server::process {

// The room service's session check against the backend of its process: the sessions the backend has cached
// are answered at once; the rest are looked up in the store on a thread of their own, one at a time, so that
// a room loop never waits on the store.
class SessionLookups : public SessionCheck {
public:
    // maxWaiting: lookups queued at most; one beyond is answered as no valid session (and logged).
    explicit SessionLookups(backend::Service& service, std::size_t maxWaiting = 4096);
    ~SessionLookups() override;
    SessionLookups(const SessionLookups&) = delete;
    SessionLookups& operator=(const SessionLookups&) = delete;

    std::optional<std::string> Known(const std::string& token) override;
    void Lookup(const std::string& token, std::function<void(const std::string& player)> answer) override;
    // Answers what still waits as no valid session and ends the thread; before the service goes. Afterwards
    // every token is answered as no valid session, without the service.
    void Stop();

private:
    struct Waiting {
        std::string token;
        std::function<void(const std::string&)> answer;
    };
    void Run();

    backend::Service& service_;
    const std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::process
