#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/backend/MatchLedger.h"
#include "server/backend/WorkQueue.h"

namespace backend {

// The matches of a backend in another process, over its server link (POST /server/matches and
// /server/matches/ID/result with the room servers' key). A request that gets no answer is sent again a few
// times: an opening carries a request id of its own, so a retry never opens a second match, and a
// settlement answers the first one anyway. An unreachable backend is a refusal "unreachable".
class RemoteMatchLedger : public MatchLedger {
public:
    // `backend`: http://HOST:PORT; `serverKey`: the key of the backend's --server-key-file.
    RemoteMatchLedger(std::string backend, const std::string& serverKey, int threads = 2);

    void Open(const std::string& kind, int64_t stake, const std::vector<std::string>& players, OpenDone done,
              int seats = 0) override;
    void Settle(const std::string& match, const MatchResult& result, SettleDone done) override;

private:
    // The answer's body; an object {"error": "unreachable", ...} when none came.
    nlohmann::json Send(const std::string& path, const nlohmann::json& body) const;

    std::string backend_;
    std::string authorization_;
    WorkQueue work_;
};

}  // namespace backend
