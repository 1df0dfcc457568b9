#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/backend/Clock.h"
#include "server/backend/Database.h"
#include "server/backend/MatchLedger.h"
#include "server/backend/SessionCache.h"

namespace backend {

struct ServiceSettings {
    int64_t startCoins = 5000;       // a new player's balance
    int64_t videoRewardCoins = 100;  // coins for one watched rewarded video
    int videoRewardsPerDay = 20;     // rewarded videos paid per player and UTC day
    // New players (first logins of a device) from one address in one clock hour; 0: no limit. A household's
    // phones and tablets fit; a farm of made-up devices does not.
    int newDevicesPerAddressHour = 10;
    // Players whose stakes one match id named by the clients may hold (0: any number). At 1, such a match is
    // a game against the house alone, and no coin passes from one player to another through it; today's games
    // between two people stake on one such id, so 0 stays the default until they stake on server-opened
    // matches.
    int stakersPerClientMatch = 0;
    int64_t maxCoinChange = 1000000000000;  // largest single change of a balance
    size_t maxBodyBytes = 64 * 1024;
    int64_t sessionDays = 30;
    int maxPushWaitSeconds = 30;
    // Long-polls held at once; more are answered at once (each holds one of the HTTP server's threads).
    int maxPushWaiters = 64;
    // The operator's key (Authorization: Bearer KEY on /operator/...); empty: no operator requests.
    std::string operatorKey;
    // The room servers' key (Authorization: Bearer KEY on /server/...); empty: no server requests.
    std::string serverKey;
    // Only for the client's own file: the first device login takes a profile migrated from the older client.
    bool claimLegacyProfile = false;
    // Only for the client's own file: coins added without a reason are accepted (the player owns the file).
    bool acceptUntaggedAdditions = false;
};

// One HTTP request as the service sees it; `query` is the raw text after '?', not yet decoded.
struct Call {
    std::string method;
    std::string path;
    std::string query;
    std::string authorization;   // the Authorization header
    std::string idempotencyKey;  // the Idempotency-Key header
    std::string body;
    // The peer's address as the HTTP server saw it; empty in the client's own process.
    std::string remoteAddress;
};

struct Reply {
    int status = 200;
    std::string body;  // JSON
};

// The game backend: players and sessions, profile and user data, the coin ledger and its rules, statistics
// and leaderboards, game history, cash-out requests, remote configuration and push messages. Handle() may be
// called from many threads at once; every change is one transaction of the store.
class Service {
public:
    using LogSink = std::function<void(const std::string& line)>;

    Service(Database& db, const Clock& clock, ServiceSettings settings, LogSink log = {});
    ~Service();

    // Answers one request. Never throws: bad input is a 4xx, a store failure a 500, each with a JSON body
    // {"error": code, "message": text}.
    Reply Handle(const Call& call);

    // The player a session token belongs to; empty when it is unknown or expired (the room service's hello).
    // Asks the store when the session is not cached, and caches what it finds.
    std::string PlayerForToken(const std::string& token);
    // The same from the sessions cached since the service started (issued by its logins, or found by
    // PlayerForToken), without the store: nullopt when the session is not cached.
    std::optional<std::string> CachedPlayerForToken(const std::string& token);

    // The server's matches. Each call is a transaction of the store and waits for it: a room loop reaches
    // them through a MatchLedger, which runs them on its own threads. `openKey` (optional) makes a retried
    // opening answer the first one instead of opening a second match.
    MatchOpened OpenMatch(const std::string& kind, int64_t stake, const std::vector<std::string>& players,
                          int seats = 0, const std::string& openKey = "");
    MatchSettlement SettleMatch(const std::string& match, const MatchResult& result);

    // Ends every long-poll that is waiting (server shutdown).
    void Stop();

    const ServiceSettings& settings() const { return settings_; }

    // What the process running the service reports beside it (its rooms and counters), for the operator's
    // status request; called on the HTTP threads, so it must be safe from any thread.
    void SetStatusSource(std::function<nlohmann::json()> source);

private:
    struct Context;
    using Handler = nlohmann::json (Service::*)(Context&);
    struct Route {
        const char* method;
        const char* pattern;  // "/players/{}" matches one path segment
        Handler handler;
        bool needsPlayer;
        bool needsOperator;
    };
    static const Route kRoutes[];

    std::string Authenticate(const std::string& authorization);
    bool IsOperator(const std::string& authorization) const;
    bool IsServer(const std::string& authorization) const;

    nlohmann::json Login(Context& cx);
    nlohmann::json GetProfile(Context& cx);
    nlohmann::json GetPlayer(Context& cx);
    nlohmann::json GetUserData(Context& cx);
    nlohmann::json PostUserData(Context& cx);
    nlohmann::json PostCoins(Context& cx);
    nlohmann::json PostStatistics(Context& cx);
    nlohmann::json GetLeaderboard(Context& cx);
    nlohmann::json GetHistory(Context& cx);
    nlohmann::json PostCreateRedeem(Context& cx);
    nlohmann::json GetConfig(Context& cx);
    nlohmann::json GetPush(Context& cx);
    nlohmann::json PutConfig(Context& cx);
    nlohmann::json PostPush(Context& cx);
    nlohmann::json GetCashOuts(Context& cx);
    nlohmann::json PostCashOutDecision(Context& cx);
    nlohmann::json GetPlayerLedger(Context& cx);
    nlohmann::json GetOperatorHistory(Context& cx);
    nlohmann::json GetPlayers(Context& cx);
    nlohmann::json GetOperatorStatus(Context& cx);
    nlohmann::json PostServerMatch(Context& cx);
    nlohmann::json PostServerMatchResult(Context& cx);

    // Counts a first login from `address` this hour; refuses it past the setting (the transaction then
    // changes nothing).
    void CountNewDevice(Connection& c, const std::string& address, int64_t now);
    nlohmann::json ProfileJson(Connection& c, const std::string& player, bool own);
    // Refuses a cash-out whose "Username" or statistics are not those of the player's profile.
    void CheckAgainstProfile(Connection& c, const std::string& player, const nlohmann::json& body);
    std::map<std::string, int64_t> CurrentStatistics(Connection& c, const std::string& player);
    std::string PeriodOf(const std::string& statistic) const;
    // Adds `amount` to a statistic of the period running now.
    void AddStatistic(Connection& c, const std::string& player, const std::string& name, int64_t amount);
    // Counts one more in a user-data value kept as a decimal text ("GamesPlayed", "TwoPlayerWins").
    void CountInUserData(Connection& c, const std::string& player, const std::string& key);
    // The throwing forms of OpenMatch and SettleMatch (ApiError for a refusal).
    MatchOpened OpenMatchOrThrow(const std::string& kind, int64_t stake,
                                 const std::vector<std::string>& players, int seats,
                                 const std::string& openKey);
    MatchSettlement SettleMatchOrThrow(const std::string& match, const MatchResult& result);
    // The server's matches a player sat in, newest first, for the operator's review.
    nlohmann::json PlayerMatches(Connection& c, const std::string& player);
    // Takes `request` for the player in this transaction. False when it was handled before: `answer` is then
    // that first answer (an ApiError when the same id came with another request).
    bool ClaimRequest(Connection& c, const std::string& player, const std::string& request,
                      const std::string& fingerprint, nlohmann::json& answer);
    void RememberAnswer(Connection& c, const std::string& player, const std::string& request,
                        const nlohmann::json& answer);
    // The Idempotency-Key of the call under `scope`, checked; empty when there is none.
    static std::string RequestKey(const Context& cx, const std::string& scope);
    // Changes a balance and writes its ledger row; throws an ApiError when the balance would go below zero.
    int64_t ApplyCoins(Connection& c, const std::string& player, int64_t amount, const std::string& reason,
                       const std::string& match, const std::string& request);
    void CheckCoinRule(Connection& c, const std::string& player, int64_t amount, const std::string& reason,
                       const std::string& match);

    Database& db_;
    const Clock& clock_;
    ServiceSettings settings_;
    LogSink log_;
    std::string operatorKeyHash_;
    std::string serverKeyHash_;
    SessionCache sessions_;

    std::mutex statusMutex_;
    std::function<nlohmann::json()> statusSource_;

    std::mutex pushMutex_;
    std::condition_variable pushArrived_;
    uint64_t pushVersion_ = 0;
    int pushWaiters_ = 0;
    bool stopping_ = false;
};

}  // namespace backend
