#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/snl/FairDice.h"
#include "rules/snl/OnlineGame.h"
#include "server/RoomReferee.h"

namespace server::referee {

// The referee of an online game of Snakes and Ladders in a private room. It fixes the room's stake (the
// creator's "snl" property) and board (the creator's event 15); when both devices say their game scene is up
// (event 9) it opens the match with both stakes and publishes the SHA-256 of a fresh secret seed (event 11).
// The turn holder asks to roll (event 8); the server draws the roll from the seed and tells everyone
// (event 7), plays the turn with the rules, and relays the turn holder's events 2, 3, 5 and 1 only when they
// show that very turn. It decides the winner, the forfeit of the fifth missed turn and of a player who
// leaves, reveals the seed with the decision (event 12) and settles the match through the ledger (event 12
// again, with the coins paid).
class SnlReferee : public RoomReferee {
public:
    // Grace beyond the devices' own countdown (the watcher starts it a second after the hand-over) before
    // the server counts a turn as missed by itself: for a device that went silent without leaving.
    static constexpr std::int64_t kSilentTurnUs = 20'000'000;
    // Time allowed per block of a walk, a climb or a bite, beyond kSilentTurnUs.
    static constexpr std::int64_t kPerStepUs = 1'500'000;

    // seed: 32 raw bytes, secret until the end (SnlReferee::NewSeed for a real room). A server that keeps no
    // matches (no ledger) still rolls and decides, and leaves the coins to the devices, as event 11 tells
    // them.
    SnlReferee(RefereeRoom& room, std::string seed);
    static std::string NewSeed();

    Decision OnEvent(const RefereePlayer& sender, std::uint8_t code, const room::Value::Array& content,
                     room::ReceiverGroup receivers) override;
    Decision OnRpc(const RefereePlayer& sender, int viewId, std::string_view method,
                   const room::Value::Array& args, room::RpcTarget target) override;
    Decision OnSetProperties(const RefereePlayer& sender, const room::Value::Map& changed) override;
    void OnPlayerEntered(const RefereePlayer& player) override;
    void OnPlayerLeft(const RefereePlayer& player, bool keepsPlace) override;
    void OnPlayerReturned(const RefereePlayer& player) override;
    void OnTimer(std::int64_t nowUs) override;
    void OnRoomClosing() override;

    enum class Phase { Waiting, Opening, AwaitRoll, Turn, Over };
    Phase phase() const { return phase_; }
    const SNLMain::OnlineGame* game() const { return game_ ? &*game_ : nullptr; }
    const std::string& matchId() const { return matchId_; }

private:
    // An event the turn holder's device still has to send for the turn in play.
    struct Expected {
        std::uint8_t code;
        int value;         // 2, 1: the block index; 3, 5: the piece
        int nextSeat = 0;  // 1 only
    };

    Decision Ready(const RefereePlayer& sender);
    Decision Roll(const RefereePlayer& sender);
    Decision TurnEvent(const RefereePlayer& sender, std::uint8_t code, const room::Value::Array& content);
    Decision MissedTurn(const RefereePlayer& sender, const room::Value::Array& content);
    Decision Board(const RefereePlayer& sender, const room::Value::Array& content);
    void Open();
    void Opened(const MatchOpened& opened);
    void Finish(int winnerSeat, const char* reason);
    void Refused(const std::string& why);
    void ArmTimer(std::int64_t extraUs = 0);
    int SeatOf(int actor) const;
    bool Seated(int actor) const { return SeatOf(actor) >= 0; }
    bool InPlay() const { return phase_ == Phase::AwaitRoll || phase_ == Phase::Turn; }
    int HolderActor() const;
    // Whether the turn holder's place is active (its connection here); the game waits for it otherwise.
    bool HolderActive() const;

    RefereeRoom& room_;
    SNLMain::FairDice dice_;
    Phase phase_ = Phase::Waiting;
    int creator_ = 0;
    std::optional<std::int64_t> stake_;
    std::vector<std::int32_t> pattern_;
    std::set<int> ready_;
    std::array<int, 2> seatActor_{};
    std::array<std::string, 2> seatUser_;
    std::optional<SNLMain::OnlineGame> game_;
    std::uint64_t rolls_ = 0;
    std::deque<Expected> expected_;
    int roller_ = 0;  // the actor whose roll is being played
    std::string matchId_;
    bool abortWhenOpened_ = false;
};

}  // namespace server::referee
