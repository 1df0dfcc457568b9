#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace backend {

// A match is opened by the server that hosts the game, never named by a client: its id is 128 random bits.
// Opening takes every player's stake in one transaction; settling records the result and pays it in one
// transaction with its ledger rows.

// The answer to an opening: the match's id, or why there is none (nobody was charged).
struct MatchOpened {
    std::string match;    // "srv-" and 32 hex digits; empty when refused
    std::string refusal;  // a short code: "balance-too-low", "bad-stake", "no-such-player", ...
    std::string message;  // for people: names the players who cannot cover the stake
    std::vector<std::string> shortPlayers;  // with "balance-too-low": whose balance does not cover it
    bool repeated = false;                  // the same opening came before: its match again
    bool ok() const { return !match.empty(); }
};

enum class MatchOutcome {
    Winner,     // `winner` won: paid twice the stake
    Draw,       // every stake goes back
    Aborted,    // the game did not take place: every stake goes back
    HouseWins,  // a computer player won a game against the house: nothing is paid
};

struct MatchResult {
    MatchOutcome outcome = MatchOutcome::Aborted;
    std::string winner;  // the winning player's id, with Winner only

    static MatchResult Win(std::string player) { return {MatchOutcome::Winner, std::move(player)}; }
    static MatchResult Draw() { return {MatchOutcome::Draw, {}}; }
    static MatchResult Aborted() { return {MatchOutcome::Aborted, {}}; }
    static MatchResult House() { return {MatchOutcome::HouseWins, {}}; }
};

struct MatchPayment {
    std::string player;
    int64_t amount = 0;   // coins paid to the player
    int64_t balance = 0;  // the player's balance after it
};

// What a settlement paid. A match settled before answers its first settlement again (`repeated`).
struct MatchSettlement {
    std::string refusal;  // empty when the match is settled: "no-such-match", "not-in-match", ...
    std::string message;
    std::string match;
    std::string kind;
    int64_t stake = 0;
    MatchResult result;
    std::vector<MatchPayment> paid;
    int64_t settledAtMs = 0;
    bool repeated = false;
    bool ok() const { return refusal.empty(); }
};

// The matches as a room server uses them, in-process (LocalMatchLedger) or over the server link to a backend
// in another process (RemoteMatchLedger). Every call returns at once; its answer comes later on a worker
// thread of the ledger, never on the caller's thread, so a room loop posts it back to itself. Answers of
// calls still waiting when the ledger goes are given before it is gone. An answer callback must not throw.
class MatchLedger {
public:
    using OpenDone = std::function<void(MatchOpened)>;
    using SettleDone = std::function<void(MatchSettlement)>;

    virtual ~MatchLedger() = default;

    // Opens a match of `kind` ("snl", "chess", ...) for these players, taking `stake` (a value of the stake
    // table) from each. `seats` is the table's size; 0: one seat per player. Fewer players than seats is a
    // game against the house's computer players.
    virtual void Open(const std::string& kind, int64_t stake, const std::vector<std::string>& players,
                      OpenDone done, int seats = 0) = 0;
    // Records the result of an open match and pays it.
    virtual void Settle(const std::string& match, const MatchResult& result, SettleDone done) = 0;
};

// Whether `id` has the form of the ids the server gives its matches; clients may not use it.
bool IsServerMatchId(const std::string& id);

const char* OutcomeName(MatchOutcome outcome);
// False for a name that is no outcome.
bool OutcomeFromName(const std::string& name, MatchOutcome& outcome);

// The forms the server link carries.
nlohmann::json ToJson(const MatchOpened& opened);
nlohmann::json ToJson(const MatchResult& result);
nlohmann::json ToJson(const MatchSettlement& settlement);
MatchOpened OpenedFromJson(const nlohmann::json& body);
MatchSettlement SettlementFromJson(const nlohmann::json& body);

}  // namespace backend
