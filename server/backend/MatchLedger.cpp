#include "server/backend/MatchLedger.h"

#include <cctype>

namespace backend {

using nlohmann::json;

namespace {

constexpr const char* kOutcomeNames[] = {"winner", "draw", "aborted", "house"};

}  // namespace

bool IsServerMatchId(const std::string& id) {
    // Any spelling of the prefix: a client's id never reads like one of the server's.
    const char prefix[] = "srv-";
    for (size_t i = 0; i + 1 < sizeof prefix; ++i) {
        if (i >= id.size() || std::tolower(static_cast<unsigned char>(id[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

const char* OutcomeName(MatchOutcome outcome) {
    return kOutcomeNames[static_cast<int>(outcome)];
}

bool OutcomeFromName(const std::string& name, MatchOutcome& outcome) {
    for (int i = 0; i < 4; ++i) {
        if (name == kOutcomeNames[i]) {
            outcome = static_cast<MatchOutcome>(i);
            return true;
        }
    }
    return false;
}

json ToJson(const MatchOpened& opened) {
    if (opened.ok()) {
        return json{{"match", opened.match}};
    }
    json out{{"error", opened.refusal}, {"message", opened.message}};
    if (!opened.shortPlayers.empty()) {
        out["players"] = opened.shortPlayers;
    }
    return out;
}

json ToJson(const MatchResult& result) {
    json out{{"outcome", OutcomeName(result.outcome)}};
    if (result.outcome == MatchOutcome::Winner) {
        out["winner"] = result.winner;
    }
    return out;
}

json ToJson(const MatchSettlement& s) {
    if (!s.ok()) {
        return json{{"error", s.refusal}, {"message", s.message}};
    }
    json paid = json::array();
    for (const MatchPayment& p : s.paid) {
        paid.push_back({{"player", p.player}, {"amount", p.amount}, {"balance", p.balance}});
    }
    json out = ToJson(s.result);
    out.update({{"match", s.match},
                {"kind", s.kind},
                {"stake", s.stake},
                {"paid", paid},
                {"settledAt", s.settledAtMs},
                {"repeated", s.repeated}});
    return out;
}

MatchOpened OpenedFromJson(const json& body) {
    MatchOpened out;
    if (!body.is_object()) {
        out.refusal = "bad-answer";
        out.message = "the backend's answer is not a JSON object";
    } else if (body.contains("match") && body["match"].is_string()) {
        out.match = body["match"].get<std::string>();
    } else {
        out.refusal = body.value("error", std::string("bad-answer"));
        out.message = body.value("message", std::string("the backend's answer names no match"));
        if (body.contains("players") && body["players"].is_array()) {
            for (const json& p : body["players"]) {
                if (p.is_string()) {
                    out.shortPlayers.push_back(p.get<std::string>());
                }
            }
        }
    }
    return out;
}

MatchSettlement SettlementFromJson(const json& body) {
    MatchSettlement out;
    try {
        if (!body.is_object() || body.contains("error")) {
            out.refusal = body.is_object() ? body.value("error", std::string("bad-answer")) : "bad-answer";
            out.message = body.is_object() ? body.value("message", std::string()) : "not a JSON object";
            return out;
        }
        if (!OutcomeFromName(body.at("outcome").get<std::string>(), out.result.outcome)) {
            throw std::runtime_error("unknown outcome");
        }
        out.result.winner = body.value("winner", std::string());
        out.match = body.at("match").get<std::string>();
        out.kind = body.at("kind").get<std::string>();
        out.stake = body.at("stake").get<int64_t>();
        out.settledAtMs = body.at("settledAt").get<int64_t>();
        out.repeated = body.at("repeated").get<bool>();
        for (const json& p : body.at("paid")) {
            out.paid.push_back({p.at("player").get<std::string>(), p.at("amount").get<int64_t>(),
                                p.at("balance").get<int64_t>()});
        }
    } catch (const std::exception& e) {
        out = MatchSettlement{};
        out.refusal = "bad-answer";
        out.message = std::string("the backend's settlement cannot be read: ") + e.what();
    }
    return out;
}

}  // namespace backend
