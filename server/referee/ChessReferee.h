#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/RoomReferee.h"
#include "server/referee/ChessMatch.h"

namespace server::referee {

struct ChessRefereeSettings {
    double clockSeconds = 600;  // each side's time
};

// The server's referee of a private chess room. The players only ask; the server decides:
//
// from a player       what the server does
// RpcStartGame [16]   the master client of a room of two asks; the match is opened with both players
//                     and the room's stake, then "RpcGameStarted" goes to both (or "RpcGameRefused")
// RpcMove [s, t, p]   checked with the rules and the clock: relayed as sent, or refused with
//                     "RpcMoveRefused" to its sender
// RpcOfferDraw []     relayed to the other player while the game runs; it stands until its maker's
//                     next move
// RpcClaimDraw []     ends the game in a draw when the position allows a claim or it accepts the
//                     other's offer; otherwise refused
// RpcResign [colour]  the sender's own colour: the other side wins
// RpcTimeout [colour] taken in and ignored: the server keeps the clocks
//
// from the server (sender 0, to every player unless said otherwise)
// RpcGameStarted [white actor, stake, clock seconds]
// RpcGameRefused [why]                   the match could not be opened; nobody was charged
// RpcMoveRefused [s, t, why]             to the mover only: the move is not played
// RpcGameOver [winner colour (0: none), message, paid to White, paid to Black, paid (bool)]
//
// The room's "chess" property carries the stake: set once, by the room's creator, before the game. A
// server that keeps no coins (no ledger) plays the game for a stake of 0 and pays nothing.
class ChessReferee : public RoomReferee {
public:
    static constexpr const char* kPropertyKey = "chess";
    static constexpr const char* kMatchKind = "chess";

    ChessReferee(RefereeRoom& room, ChessRefereeSettings settings);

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

    enum class Phase { Waiting, Opening, Playing, Settling, Over, Refused };
    Phase CurrentPhase() const { return phase_; }

private:
    struct Side {
        int actor = 0;
        std::string userId;
    };

    double Now() const;
    Color ColorOf(int actor) const;
    Decision StartGame(const RefereePlayer& sender, const room::Value::Array& args);
    Decision Move(const RefereePlayer& sender, int viewId, const room::Value::Array& args);
    void Opened(MatchOpened opened);
    // Settles a decided game once, then tells both devices.
    void Finish();
    void Settled(const MatchSettled& settled);
    void SendGameOver(int toActor);
    void ArmFlag();

    RefereeRoom& room_;
    ChessRefereeSettings settings_;
    Phase phase_ = Phase::Waiting;
    int viewId_ = 1;
    Side white_;
    Side black_;
    std::int64_t stake_ = 0;
    std::string matchId_;
    std::optional<ChessMatch> match_;
    std::int64_t paidWhite_ = 0;
    std::int64_t paidBlack_ = 0;
    bool paid_ = false;
    std::string refusal_;
};

}  // namespace server::referee
