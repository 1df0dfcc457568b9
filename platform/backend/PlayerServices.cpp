#include "platform/backend/PlayerServices.h"

#include <random>

#include "platform/backend/PushChannel.h"
#include "platform/engine/Log.h"

namespace backendclient {

using nlohmann::json;

PlayerServices::PlayerServices(std::shared_ptr<BackendSession> session) : session_(std::move(session)) {
    // Sets this object's keys apart from those of other runs, since nextKey_ starts from 0 each
    // time.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 12; ++i) {
        requestPrefix_ += hex[rd() & 15];
    }
}

PlayerServices::~PlayerServices() {
    *alive_ = false;
    StopPush();  // the channel outlives this listener
}

void PlayerServices::GetLeaderboard(
    const std::string& statistic, int start, int max,
    std::function<void(bool, const std::vector<LeaderboardEntry>&, const std::string&)> done) {
    const std::string target = "/leaderboard?statistic=" + http::EncodeQueryValue(statistic) +
                               "&start=" + std::to_string(start) + "&max=" + std::to_string(max);
    // The callback captures only done and uses no member, so it needs no check that this object
    // still exists.
    session_->Call("GET", target, "", [done](const Answer& a) {
        std::vector<LeaderboardEntry> entries;
        // A good answer without an entry list counts as a failure; an empty list is a success with
        // no entries.
        if (!a.ok || !a.body.contains("entries") || !a.body["entries"].is_array()) {
            done(false, entries, a.ok ? "the leaderboard answer has no entries" : a.error);
            return;
        }
        for (const json& e : a.body["entries"]) {
            LeaderboardEntry entry;
            entry.playerId = e.value("PlayerId", "");
            entry.value = e.value("Value", int64_t{0});
            entry.position = e.value("Position", 0);
            entry.displayName = e.value("DisplayName", "");
            entries.push_back(std::move(entry));
        }
        done(true, entries, "");
    });
}

void PlayerServices::GetUserData(
    const std::string& playerId,
    std::function<void(bool, const std::map<std::string, std::string>&, const std::string&)> done) {
    session_->Call("GET", "/userdata/" + http::EncodeQueryValue(playerId), "", [done](const Answer& a) {
        std::map<std::string, std::string> data;
        if (!a.ok || !a.body.contains("data") || !a.body["data"].is_object()) {
            done(false, data, a.ok ? "the user-data answer has no data" : a.error);
            return;
        }
        for (const auto& [key, value] : a.body["data"].items()) {
            // Values that are not strings are left out instead of failing the whole answer.
            if (value.is_string()) {
                data[key] = value.get<std::string>();
            }
        }
        done(true, data, "");
    });
}

void PlayerServices::CallWithRetry(const std::string& method, const std::string& target,
                                   const std::string& body, AnswerDone done, std::string key) {
    // The key keeps the resend of a request whose answer was lost from being counted twice.
    const bool first = key.empty();
    // An empty key marks the first sending. The resend passes the key made here, so it is not a
    // first sending, and a request goes out twice at most.
    if (first) {
        key = requestPrefix_ + "-" + std::to_string(++nextKey_);
    }
    const std::weak_ptr<bool> alive = alive_;
    // The strings are captured by value: the caller's references may be gone by the time the
    // answer arrives and the resend needs them.
    session_->Call(method, target, body,
                   [=, this](const Answer& a) {
                       if (alive.expired()) {
                           return;
                       }
                       // Only a request with no answer at all is resent; a refusal goes to the
                       // caller at once.
                       if (!a.ok && a.status == 0 && first) {
                           CallWithRetry(method, target, body, done, key);
                           return;
                       }
                       done(a);
                   },
                   {{"Idempotency-Key", key}});
}

void PlayerServices::UpdateStatistics(const std::map<std::string, int64_t>& increments,
                                      std::function<void(bool, const std::string&)> done) {
    CallWithRetry("POST", "/statistics", json(increments).dump(),
                  [done](const Answer& a) { done(a.ok, a.ok ? "" : a.error); });
}

void PlayerServices::SendHistory(const std::vector<std::string>& players, int64_t firstPrize,
                                 int64_t secondPrize, AnswerDone done) {
    // Players p1 and p2 with prizes 100 and 50 give "/history?players=p1,p2&prizes=100,50".
    std::string names;
    for (size_t i = 0; i < players.size(); ++i) {
        names += (i ? "," : "") + http::EncodeQueryValue(players[i]);
    }
    CallWithRetry("GET",
                  "/history?players=" + names + "&prizes=" + std::to_string(firstPrize) + "," +
                      std::to_string(secondPrize),
                  "", std::move(done));
}

void PlayerServices::CreateRedeem(const std::string& bodyText, const std::string& requestKey,
                                  AnswerDone done) {
    std::vector<std::pair<std::string, std::string>> headers;
    // There is no automatic resend here. A caller that repeats the request must pass the same key
    // for it to count once; an empty key sends no header.
    if (!requestKey.empty()) {
        headers.emplace_back("Idempotency-Key", requestKey);
    }
    session_->Call("POST", "/createredeem", bodyText, std::move(done), std::move(headers));
}

void PlayerServices::GetConfig(std::function<void(bool, const json&, const std::string&)> done) {
    session_->Call("GET", "/config", "", [done](const Answer& a) {
        const bool ok = a.ok && a.body.is_object();
        // On failure the callback still gets an empty object, so it can look up fields without
        // checking the type.
        done(ok, ok ? a.body : json::object(), ok ? "" : a.error);
    });
}

void PlayerServices::StartPush(std::function<void(const std::string&, const std::string&)> onMessage,
                               int waitSeconds) {
    pushListener_ = session_->push().Start(std::move(onMessage), waitSeconds);
}

void PlayerServices::StopPush() {
    if (pushListener_ != 0) {
        session_->push().Stop(pushListener_);
        pushListener_ = 0;
    }
}

void PlayerServices::Poll() {
    if (pushListener_ != 0) {
        session_->push().Poll();
    }
}

}  // namespace backendclient
