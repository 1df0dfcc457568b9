#include "server/referee/ChessReferee.h"

#include "platform/room/Log.h"
#include "server/referee/RoomStake.h"

namespace server::referee {

using room::Value;

namespace {

constexpr std::uint8_t kPlayerShownEvent = 10;  // the waiting room's avatar and name

bool IntArgs(const Value::Array& args, std::size_t count) {
    if (args.size() != count)
        return false;
    for (const Value& v : args) {
        if (!v.IsInt())
            return false;
    }
    return true;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

ChessReferee::ChessReferee(RefereeRoom& room, ChessRefereeSettings settings)
    : room_(room), settings_(settings) {}

double ChessReferee::Now() const {
    return static_cast<double>(room_.NowUs()) / 1e6;
}

Color ChessReferee::ColorOf(int actor) const {
    if (actor != 0 && actor == white_.actor)
        return Color::White;
    if (actor != 0 && actor == black_.actor)
        return Color::Black;
    return Color::None;
}

RoomReferee::Decision ChessReferee::OnEvent(const RefereePlayer&, std::uint8_t code, const Value::Array&,
                                            room::ReceiverGroup) {
    if (code == kPlayerShownEvent)
        return Decision::Pass();
    return Decision::Refuse("online chess has no room event " + std::to_string(code));
}

RoomReferee::Decision ChessReferee::OnSetProperties(const RefereePlayer& sender, const Value::Map& changed) {
    auto it = changed.find(kPropertyKey);
    if (it == changed.end())
        return Decision::Pass();
    // The stake is the creator's, fixed once before the game: a joiner plays for what it saw.
    if (sender.actor != 1)
        return Decision::Refuse("only the room's creator sets its stake");
    if (room_.Properties().count(kPropertyKey) || phase_ != Phase::Waiting)
        return Decision::Refuse("the room's stake is fixed");
    if (!StakeOfProperty(it->second))
        return Decision::Refuse("not a stake of the stake table");
    return Decision::Pass();
}

RoomReferee::Decision ChessReferee::OnRpc(const RefereePlayer& sender, int viewId, std::string_view method,
                                          const Value::Array& args, room::RpcTarget) {
    if (method == "RpcStartGame")
        return StartGame(sender, args);
    if (method == "RpcMove")
        return Move(sender, viewId, args);
    const Color side = ColorOf(sender.actor);
    const bool playing = phase_ == Phase::Playing && match_;
    if (method == "RpcTimeout") {
        // The server's clocks decide; a device's word on them changes nothing.
        if (playing && match_->CheckFlag(Now()))
            Finish();
        return Decision::Consume();
    }
    if (method == "RpcOfferDraw" || method == "RpcClaimDraw" || method == "RpcResign") {
        if (!playing)
            return Decision::Refuse("no game is running");
        if (side == Color::None)
            return Decision::Refuse("not a player of this game");
        std::optional<std::string> refusal;
        if (method == "RpcOfferDraw") {
            if (!args.empty())
                return Decision::Refuse("RpcOfferDraw takes no arguments");
            refusal = match_->OfferDraw(side, Now());
        } else if (method == "RpcClaimDraw") {
            if (!args.empty())
                return Decision::Refuse("RpcClaimDraw takes no arguments");
            refusal = match_->ClaimDraw(side, Now());
        } else {
            if (!IntArgs(args, 1) || args[0].AsInt() != static_cast<std::int64_t>(side))
                return Decision::Refuse("a player resigns for its own colour only");
            refusal = match_->Resign(side, Now());
        }
        if (match_->Over()) {
            Finish();
            return refusal ? Decision::Refuse(*refusal) : Decision::Consume();
        }
        if (refusal)
            return Decision::Refuse(*refusal);
        return Decision::Pass();  // an offer goes on to the other player
    }
    return Decision::Refuse("online chess has no call " + std::string(method));
}

RoomReferee::Decision ChessReferee::StartGame(const RefereePlayer& sender, const Value::Array& args) {
    // Every device asks on every tick until it hears the start (its scene may have been loading when the
    // start went out): once the game runs each ask is answered, to the asker alone.
    if (phase_ == Phase::Playing || phase_ == Phase::Settling || phase_ == Phase::Over) {
        if (ColorOf(sender.actor) != Color::None) {
            room_.SendRpc(sender.actor, viewId_, "RpcGameStarted",
                          {Value(white_.actor), Value(stake_), Value(settings_.clockSeconds)});
            if (phase_ == Phase::Over)
                SendGameOver(sender.actor);
        }
        return Decision::Consume();
    }
    if (phase_ == Phase::Refused)
        room_.SendRpc(sender.actor, viewId_, "RpcGameRefused", {Value(refusal_)});
    if (phase_ != Phase::Waiting)
        return Decision::Consume();
    if (!IntArgs(args, 1) || args[0].AsInt() != static_cast<std::int64_t>(Color::White))
        return Decision::Refuse("RpcStartGame gives White to the master client");
    std::vector<RefereePlayer> active;
    for (const RefereePlayer& p : room_.Players()) {
        if (p.active)
            active.push_back(p);
    }
    if (active.size() != 2)
        return Decision::Refuse("a game of chess needs two players in the room");
    if (sender.actor != active[0].actor)
        return Decision::Consume();  // the other device asks to hear the start; only the master client starts
    const std::optional<std::int64_t> stake = RoomStake(room_.Properties(), kPropertyKey);
    white_ = {active[0].actor, active[0].userId};
    black_ = {active[1].actor, active[1].userId};
    room_.Close();
    if (!stake) {
        Opened(MatchOpened{false, {}, "the room has no stake"});
        return Decision::Consume();
    }
    if (!room_.HasLedger()) {
        room::LogInfo("room " + Quote(room_.Name()) +
                      ": this server keeps no coins; the game is played for none");
        Opened(MatchOpened{true, {}, {}});
        return Decision::Consume();
    }
    stake_ = *stake;
    phase_ = Phase::Opening;
    room::LogInfo("room " + Quote(room_.Name()) + ": opening a chess match for " + std::to_string(stake_) +
                  " coins each");
    room_.Ledger().Open(kMatchKind, stake_, {white_.userId, black_.userId},
                        [this](MatchOpened opened) { Opened(std::move(opened)); });
    return Decision::Consume();
}

void ChessReferee::Opened(MatchOpened opened) {
    if (!opened.ok) {
        phase_ = Phase::Refused;
        refusal_ = opened.refusal;
        room::LogInfo("room " + Quote(room_.Name()) + ": the chess match was not opened: " + refusal_);
        room_.SendRpc(0, viewId_, "RpcGameRefused", {Value(refusal_)});
        return;
    }
    matchId_ = opened.matchId;
    match_.emplace(settings_.clockSeconds);
    phase_ = Phase::Playing;
    // A player who left for good while the stakes were taken has abandoned the game.
    bool whiteHere = false, blackHere = false;
    for (const RefereePlayer& p : room_.Players()) {
        whiteHere = whiteHere || p.actor == white_.actor;
        blackHere = blackHere || p.actor == black_.actor;
    }
    room_.SendRpc(0, viewId_, "RpcGameStarted",
                  {Value(white_.actor), Value(stake_), Value(settings_.clockSeconds)});
    if (!whiteHere || !blackHere) {
        match_->Abandon(whiteHere ? Color::Black : Color::White);
        Finish();
    }
}

RoomReferee::Decision ChessReferee::Move(const RefereePlayer& sender, int viewId, const Value::Array& args) {
    auto refuse = [&](const std::string& why, std::int64_t start, std::int64_t target) {
        room_.SendRpc(sender.actor, viewId, "RpcMoveRefused", {Value(start), Value(target), Value(why)});
        return Decision::Refuse(why);
    };
    if (!IntArgs(args, 3))
        return refuse("RpcMove takes a start square, a target square and a promotion piece", -1, -1);
    const std::int64_t start = args[0].AsInt(), target = args[1].AsInt(), promotion = args[2].AsInt();
    if (phase_ != Phase::Playing || !match_)
        return refuse("no game is running", start, target);
    const Color side = ColorOf(sender.actor);
    if (side == Color::None)
        return refuse("not a player of this game", start, target);
    if (start < 0 || start > 127 || target < 0 || target > 127 || promotion < 0 || promotion > 7)
        return refuse("not a square of the board", start, target);
    const std::optional<std::string> refusal = match_->Move(
        side, static_cast<int>(start), static_cast<int>(target), static_cast<Piece>(promotion), Now());
    if (refusal) {
        if (match_->Over())
            Finish();  // the flag fell before the move came
        return refuse(*refusal, start, target);
    }
    // Relayed first, so both devices see the last move before the result that follows it.
    if (match_->Over())
        Finish();
    else
        ArmFlag();
    return Decision::Pass();
}

void ChessReferee::ArmFlag() {
    const std::optional<double> falls = match_ ? match_->FlagFallsAt(Now()) : std::nullopt;
    room_.SetTimer(falls ? static_cast<std::int64_t>(*falls * 1e6) + 1 : RefereeRoom::kNoTimer);
}

void ChessReferee::OnTimer(std::int64_t) {
    if (phase_ == Phase::Settling && matchId_.empty())
        return Settled(MatchSettled{true, {}, {}});
    if (phase_ != Phase::Playing || !match_)
        return;
    if (match_->CheckFlag(Now()))
        Finish();
    else
        ArmFlag();
}

void ChessReferee::OnPlayerEntered(const RefereePlayer&) {}

void ChessReferee::OnPlayerLeft(const RefereePlayer& player, bool keepsPlace) {
    // An inactive place may come back: the clock runs on meanwhile.
    if (keepsPlace || phase_ != Phase::Playing || !match_)
        return;
    const Color side = ColorOf(player.actor);
    if (side == Color::None)
        return;
    match_->Abandon(side);
    Finish();
}

void ChessReferee::OnPlayerReturned(const RefereePlayer& player) {
    // What it missed came with its rejoin when the room kept it; the end is told again in any case.
    if (phase_ == Phase::Over)
        SendGameOver(player.actor);
    else if (phase_ == Phase::Refused)
        room_.SendRpc(player.actor, viewId_, "RpcGameRefused", {Value(refusal_)});
}

void ChessReferee::OnRoomClosing() {
    if (phase_ == Phase::Playing && match_) {
        match_->Abort();
        Finish();  // the stakes go back; nobody is left to hear it
    }
}

void ChessReferee::Finish() {
    if (phase_ != Phase::Playing || !match_ || !match_->Over())
        return;
    phase_ = Phase::Settling;
    room_.SetTimer(RefereeRoom::kNoTimer);
    const ChessOutcome& outcome = match_->Outcome();
    room::LogInfo("room " + Quote(room_.Name()) + ": " + outcome.message);
    MatchResult result = MatchResult::Abort();
    if (outcome.winner == Color::White)
        result = MatchResult::Win(white_.userId);
    else if (outcome.winner == Color::Black)
        result = MatchResult::Win(black_.userId);
    else if (outcome.reason != ChessOutcome::Reason::Aborted)
        result = MatchResult::Drawn();
    if (matchId_.empty()) {
        // No coins: the end is told on the next pass, after the message that decided it is relayed.
        room_.SetTimer(room_.NowUs());
        return;
    }
    room_.Ledger().Settle(matchId_, result, [this](MatchSettled settled) { Settled(settled); });
}

void ChessReferee::Settled(const MatchSettled& settled) {
    phase_ = Phase::Over;
    paid_ = settled.ok;
    if (settled.ok) {
        auto paidTo = [&](const std::string& user) {
            auto it = settled.paid.find(user);
            return it == settled.paid.end() ? std::int64_t{0} : it->second;
        };
        paidWhite_ = paidTo(white_.userId);
        paidBlack_ = paidTo(black_.userId);
    } else {
        room::LogError("room " + Quote(room_.Name()) +
                       ": the chess match could not be settled: " + settled.error);
    }
    SendGameOver(0);
}

void ChessReferee::SendGameOver(int toActor) {
    const ChessOutcome& outcome = match_->Outcome();
    room_.SendRpc(toActor, viewId_, "RpcGameOver",
                  {Value(static_cast<std::int64_t>(outcome.winner)), Value(outcome.message),
                   Value(paidWhite_), Value(paidBlack_), Value(paid_)});
}

}  // namespace server::referee
