#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/backend/BackendSession.h"
#include "platform/shell/ProfileBackend.h"

namespace backendclient {

// The profile store's backend on the game backend service: the device login, then every coin change as a
// tagged, idempotent request that the service checks and applies.
class HttpProfileBackend : public shell::ProfileBackend {
public:
    explicit HttpProfileBackend(std::shared_ptr<BackendSession> session);
    ~HttpProfileBackend() override;

    void Load(const shell::ProfileDefaults& defaults, Done done) override;
    void AddCoins(int64_t n, const shell::CoinTag& tag, Done done) override;
    void SubtractCoins(int64_t n, const shell::CoinTag& tag, Done done) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, Done done) override;
    void UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) override;
    void Refresh(Done done) override;
    std::string ConnectionLine() const override { return session_->ConnectionLine(); }

    BackendSession& session() { return *session_; }

private:
    // One request of the profile. They go out one at a time, in the order they were made, so the service
    // applies them in that order (a stake before its payout) and the last answer holds the latest balance.
    struct Job {
        std::string method, target, body;
        bool retry;  // sent once more when no answer came (the request carries its id)
        std::function<void(const Answer&)> apply;
        Done done;
        std::vector<std::pair<std::string, std::string>> headers = {};
    };
    std::string NewRequestId();
    void Enqueue(Job job);
    void Next();
    void Run(Job job, int attempt);
    void ChangeCoins(int64_t amount, const shell::CoinTag& tag, Done done);
    Result Failed(const std::string& error) const;
    void TakeProfile(const nlohmann::json& j);

    std::shared_ptr<BackendSession> session_;
    shell::Profile profile_;
    uint64_t nextRequest_ = 0;
    std::string requestPrefix_;
    std::deque<Job> queue_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Reads a profile as the service sends it.
shell::Profile ProfileFromJson(const nlohmann::json& j);

}  // namespace backendclient
