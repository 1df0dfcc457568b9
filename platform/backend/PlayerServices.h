#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/BackendSession.h"

namespace backendclient {

struct LeaderboardEntry {
    std::string playerId;
    int64_t value = 0;
    int position = 0;  // 0 is the best
    std::string displayName;
};

// The player services' requests to the game backend, as the screens make them: leaderboards, another
// player's user data, statistics, the game history, cash-out requests, the remote configuration and push
// messages. Each answers once, on the main thread; `error` says what went wrong when not ok.
class PlayerServices {
public:
    explicit PlayerServices(std::shared_ptr<BackendSession> session);
    ~PlayerServices();

    void GetLeaderboard(
        const std::string& statistic, int start, int max,
        std::function<void(bool ok, const std::vector<LeaderboardEntry>&, const std::string& error)> done);
    // Another player's public user data ("PlayerName"); the player's own id gives all of it.
    void GetUserData(
        const std::string& playerId,
        std::function<void(bool ok, const std::map<std::string, std::string>&, const std::string& error)>
            done);
    void UpdateStatistics(const std::map<std::string, int64_t>& increments,
                          std::function<void(bool ok, const std::string& error)> done);
    // GET /history with the names (each percent-encoded, joined by ",") and the two prizes.
    void SendHistory(const std::vector<std::string>& players, int64_t firstPrize, int64_t secondPrize,
                     AnswerDone done);
    // POST /createredeem with the body text as built by the cash-out screen; `requestKey` makes a resend of
    // the same request count once.
    void CreateRedeem(const std::string& bodyText, const std::string& requestKey, AnswerDone done);
    void GetConfig(std::function<void(bool ok, const nlohmann::json& config, const std::string& error)> done);

    // Push messages: the session's one long-poll (PushChannel), sent again after each answer (after a pause
    // when it failed or was not held) until StopPush(). Poll() sends the next one; call it once per frame.
    void StartPush(std::function<void(const std::string& from, const std::string& message)> onMessage,
                   int waitSeconds = 25);
    void StopPush();
    void Poll();

private:
    // Sends with an Idempotency-Key (a new one when `key` is empty), and once more with the same key when
    // no answer came.
    void CallWithRetry(const std::string& method, const std::string& target, const std::string& body,
                       AnswerDone done, std::string key = "");

    std::shared_ptr<BackendSession> session_;
    std::string requestPrefix_;
    uint64_t nextKey_ = 0;
    uint64_t pushListener_ = 0;  // 0: not listening
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace backendclient
