#include "server/backend/server/RemoteMatchLedger.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "server/backend/Secrets.h"

namespace backend {

using nlohmann::json;

namespace {

constexpr int kAttempts = 3;

// The path segment of a match id, so that no id can reach another path.
std::string PathSegment(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

}  // namespace

RemoteMatchLedger::RemoteMatchLedger(std::string backend, const std::string& serverKey, int threads)
    : backend_(std::move(backend)), authorization_("Bearer " + serverKey), work_(threads) {}

json RemoteMatchLedger::Send(const std::string& path, const json& body) const {
    std::string failure = "no answer";
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (attempt > 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt - 1)));
        }
        httplib::Client client(backend_);
        if (!client.is_valid()) {
            failure = "not an http://HOST:PORT address";
            break;
        }
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(15, 0);
        client.set_write_timeout(15, 0);
        const httplib::Headers headers = {{"Authorization", authorization_}};
        const httplib::Result r = client.Post(path, headers, body.dump(), "application/json");
        if (!r) {
            failure = httplib::to_string(r.error());
            continue;
        }
        if (r->status == 503) {
            failure = "the backend's store is busy";
            continue;
        }
        json answer = json::parse(r->body, nullptr, false);
        if (!answer.is_object()) {
            return json{
                {"error", "bad-answer"},
                {"message", "the backend answered HTTP " + std::to_string(r->status) + " without JSON"}};
        }
        return answer;
    }
    return json{{"error", "unreachable"},
                {"message", "cannot reach the backend at " + backend_ + ": " + failure}};
}

void RemoteMatchLedger::Open(const std::string& kind, int64_t stake, const std::vector<std::string>& players,
                             OpenDone done, int seats) {
    json body{{"kind", kind}, {"stake", stake}, {"players", players}, {"request", RandomHex(16)}};
    if (seats != 0) {
        body["seats"] = seats;
    }
    work_.Post([this, body = std::move(body), done = std::move(done)] {
        done(OpenedFromJson(Send("/server/matches", body)));
    });
}

void RemoteMatchLedger::Settle(const std::string& match, const MatchResult& result, SettleDone done) {
    work_.Post([this, match, result, done = std::move(done)] {
        MatchSettlement s =
            SettlementFromJson(Send("/server/matches/" + PathSegment(match) + "/result", ToJson(result)));
        if (s.match.empty()) {
            s.match = match;
        }
        done(std::move(s));
    });
}

}  // namespace backend
