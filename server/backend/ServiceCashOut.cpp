// Cash-out requests: each one an offer of the table the screens show, checked against the player's own
// profile, its coins held until the operator pays or refuses it.
#include <charconv>

#include "assets/CashOutOffers.h"
#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Service.h"
#include "server/backend/ServiceContext.h"

namespace backend {

using nlohmann::json;

namespace {

// The price of the offer that pays `payout` for `price` coins; a pair that is no row of the table is refused.
int64_t OfferPrice(const std::string& payout, const std::string& price) {
    std::string offers;
    for (const assets::CashOutOffer& offer : assets::kCashOutOffers) {
        if (payout == offer.payout && price == offer.price) {
            return std::stoll(offer.price);
        }
        offers += std::string(offers.empty() ? "" : ", ") + offer.payout + " for " + offer.price;
    }
    throw ApiError(
        400, "not-an-offer",
        "\"Requested_Amount\" and \"Redeemed_Points\" must be one of the offers (" + offers + " coins)");
}

// A count of the profile's user data as the client reads it: a decimal that fits, else 0.
int UserDataCount(const SqlResult& data, const char* key) {
    for (size_t i = 0; i < data.rows.size(); ++i) {
        if (data.Text(i, 0) == key) {
            const std::string text = data.Text(i, 1);
            int value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            return ec == std::errc() && end == text.data() + text.size() ? value : 0;
        }
    }
    return 0;
}

}  // namespace

// The request is kept as its text came, so "Username" and the statistics it carries are checked here
// against the player's profile: the operator reads in it what the server knows.
void Service::CheckAgainstProfile(Connection& c, const std::string& player, const json& body) {
    const SqlResult p = c.Run("SELECT display_name FROM players WHERE id = $1", {player});
    if (p.empty()) {
        throw ApiError(404, "no-such-player", "no player " + player);
    }
    if (body["Username"].get<std::string>() != p.Text(0, 0)) {
        throw ApiError(409, "not-your-profile", "\"Username\" must be the player's name in the profile");
    }
    const SqlResult data = c.Run(
        "SELECT key, value FROM player_data WHERE player_id = $1 AND key IN ('GamesPlayed', 'FourPlayerWins',"
        " 'TwoPlayerWins')",
        {player});
    const std::pair<const char*, const char*> counts[] = {{"GamesPlayed", "GamesPlayed"},
                                                          {"4_Player_Wins", "FourPlayerWins"},
                                                          {"2_Player_Wins", "TwoPlayerWins"}};
    for (const auto& [member, key] : counts) {
        if (body[member].get<std::string>() != std::to_string(UserDataCount(data, key))) {
            throw ApiError(409, "not-your-profile",
                           std::string("\"") + member + "\" must be the profile's " + key + ", " +
                               std::to_string(UserDataCount(data, key)));
        }
    }
}

json Service::PostCreateRedeem(Context& cx) {
    const json body = ParseObject(cx.call.body);
    const bool paypal = body.contains("Paypalid");
    const bool paytm = body.contains("Paytm Number");
    if (paypal == paytm) {
        throw ApiError(400, paypal ? "unknown-key" : "missing-key",
                       "send exactly one of \"Paypalid\" and \"Paytm Number\"");
    }
    const char* address = paypal ? "Paypalid" : "Paytm Number";
    const std::initializer_list<const char*> keys = {
        "UserID",          "Name",        "Username",      "EmailID",       "Requested_Amount",
        "Redeemed_Points", "GamesPlayed", "4_Player_Wins", "2_Player_Wins", address};
    OnlyKeys(body, keys);
    for (const char* key : keys) {
        const std::string k = key;
        const bool typed = k == "Name" || k == address || k == "EmailID";
        StringMember(body, key, typed ? 1 : 0, 256);
    }
    if (body["UserID"].get<std::string>() != cx.player) {
        throw ApiError(403, "not-your-id", "\"UserID\" must be the requesting player's id");
    }
    const int64_t points =
        OfferPrice(body["Requested_Amount"].get<std::string>(), body["Redeemed_Points"].get<std::string>());
    const std::string key = cx.call.idempotencyKey;
    if (!key.empty()) {
        CheckId(key, "the Idempotency-Key");
    }
    // Kept as it came, so the review shows the request exactly as the player's app sent it.
    const std::string stored = cx.call.body;
    json answer;
    db_.Transaction([&](Connection& c) {
        if (!key.empty()) {
            const SqlResult r =
                c.Run("SELECT id, status, body FROM cashouts WHERE player_id = $1 AND request_id = $2",
                      {cx.player, key});
            if (!r.empty()) {
                if (r.Text(0, 2) != stored) {
                    throw ApiError(409, "request-reused",
                                   "the Idempotency-Key was used for another cash-out");
                }
                const int64_t coins = c.Run("SELECT coins FROM players WHERE id = $1", {cx.player}).Int(0, 0);
                answer = {{"id", r.Int(0, 0)},
                          {"status", r.Text(0, 1)},
                          {"points", points},
                          {"coins", coins},
                          {"repeated", true}};
                return;
            }
        }
        CheckAgainstProfile(c, cx.player, body);
        const int64_t id =
            c.Run(
                 "INSERT INTO cashouts (player_id, request_id, service, points, body, status, created_at)"
                 " VALUES ($1, $2, $3, $4, $5, 'pending', $6) RETURNING id",
                 {cx.player, key.empty() ? SqlParam(nullptr) : SqlParam(key),
                  std::string(paypal ? "PayPal" : "Paytm"), points, stored, clock_.NowMs()})
                .Int(0, 0);
        // The coins leave the balance here, once, held for the operator's review.
        const int64_t coins =
            ApplyCoins(c, cx.player, -points, "cash-out", "", "cashout:" + std::to_string(id));
        answer = {{"id", id}, {"status", "pending"}, {"points", points}, {"coins", coins}};
    });
    cx.status = answer.contains("repeated") ? 200 : 201;
    return answer;
}

json Service::PostCashOutDecision(Context& cx) {
    const json body = ParseObject(cx.call.body);
    OnlyKeys(body, {"decision"});
    const std::string decision = StringMember(body, "decision", 1, 16);
    if (decision != "paid" && decision != "refused") {
        throw ApiError(400, "bad-value", "\"decision\" is paid or refused");
    }
    const std::string& idText = cx.segments[0];
    if (idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 18) {
        throw ApiError(404, "no-such-cashout", "no cash-out " + idText);
    }
    const int64_t id = std::stoll(idText);
    json answer;
    db_.Transaction([&](Connection& c) {
        const SqlResult r = c.Run(
            "UPDATE cashouts SET status = $1, decided_at = $2 WHERE id = $3 AND status = 'pending'"
            " RETURNING player_id, points",
            {decision, clock_.NowMs(), id});
        if (r.empty()) {
            throw c.Run("SELECT id FROM cashouts WHERE id = $1", {id}).empty()
                ? ApiError(404, "no-such-cashout", "no cash-out " + idText)
                : ApiError(409, "already-decided", "cash-out " + idText + " was already decided");
        }
        answer = {{"id", id}, {"status", decision}};
        if (decision == "refused") {
            answer["coins"] = ApplyCoins(c, r.Text(0, 0), r.Int(0, 1), "cash-out-refund", "",
                                         "cashout:" + std::to_string(id));
        }
    });
    return answer;
}

}  // namespace backend
