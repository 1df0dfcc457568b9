#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace server {

// How a refereed match ended.
struct MatchResult {
    enum class Outcome { Winner, Draw, Aborted };
    Outcome outcome = Outcome::Aborted;
    std::string winnerUserId;  // with Winner only

    static MatchResult Win(std::string userId) { return {Outcome::Winner, std::move(userId)}; }
    static MatchResult Drawn() { return {Outcome::Draw, {}}; }
    static MatchResult Abort() { return {Outcome::Aborted, {}}; }
};

// The answer to Open: a match id, or why the match was not opened (nobody was charged then).
struct MatchOpened {
    bool ok = false;
    std::string matchId;
    std::string refusal;  // shown to the players: "Bob has too few coins for the stake of 5000"
};

// The answer to Settle: what each player was paid (user id to coins; 0 for a loser), or why not.
struct MatchSettled {
    bool ok = false;
    std::map<std::string, std::int64_t> paid;
    std::string error;
};

// Where the room server's matches live: opened when a refereed game starts (every player's stake
// taken in one transaction, or nobody's), settled once at its end (the result recorded and paid in
// one transaction). Matches are opened by the server only; a client never names one.
//
// Both calls return at once and answer later through `done`, exactly once, on any thread: several
// room loops (node threads) call the same ledger at once, and none waits on a store. The room
// service hands every answer back to the room's own loop before its referee sees it.
class MatchLedger {
public:
    virtual ~MatchLedger() = default;
    // kind: the game ("chess", "snl"); stake: each player's, from the room's property.
    virtual void Open(const std::string& kind, std::int64_t stake, const std::vector<std::string>& userIds,
                      std::function<void(MatchOpened)> done) = 0;
    // A second settlement of one match is refused; an aborted match gives every stake back.
    virtual void Settle(const std::string& matchId, const MatchResult& result,
                        std::function<void(MatchSettled)> done) = 0;
};

}  // namespace server
