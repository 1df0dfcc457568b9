#include "server/referee/SnlReferee.h"

#include <sys/random.h>

#include <stdexcept>

#include "rules/snl/Pattern.h"
#include "rules/snl/RoomCodes.h"
#include "rules/snl/Turns.h"
#include "server/referee/RoomStake.h"

namespace server::referee {

namespace {

using room::Value;
using namespace SNLMain::RoomCodes;

constexpr const char* kStakeKey = "snl";

bool IntAt(const Value::Array& a, std::size_t i) {
    return i < a.size() && a[i].IsInt();
}

std::string Code(std::uint8_t code) {
    return "room event " + std::to_string(code);
}

}  // namespace

SnlReferee::SnlReferee(RefereeRoom& room, std::string seed) : room_(room), dice_(std::move(seed)) {}

std::string SnlReferee::NewSeed() {
    std::string seed(SNLMain::FairDice::kSeedBytes, '\0');
    std::size_t got = 0;
    while (got < seed.size()) {
        const ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
        if (n <= 0) {
            throw std::runtime_error("no entropy for the dice seed");
        }
        got += static_cast<std::size_t>(n);
    }
    return seed;
}

// ---- messages ----

RoomReferee::Decision SnlReferee::OnEvent(const RefereePlayer& sender, std::uint8_t code,
                                          const Value::Array& content, room::ReceiverGroup /*receivers*/) {
    switch (code) {
        case kRollRequest:
            return Roll(sender);
        case kDiceRoll:
        case kDiceCommitment:
        case kMatchResult:
            return Decision::Refuse("Only the server sends " + Code(code) + ": the server rolls the dice");
        case kGameReady:
            return Ready(sender);
        case kTokenStep:
        case kLadderClimb:
        case kSnakeBite:
            return TurnEvent(sender, code, content);
        case kTurnHandOver:
            if (phase_ == Phase::AwaitRoll && expected_.empty()) {
                return MissedTurn(sender, content);
            }
            return TurnEvent(sender, code, content);
        case kPlayerExit:
            if (InPlay()) {
                if (!Seated(sender.actor)) {
                    return Decision::Refuse("You hold no seat in this game");
                }
                Finish(SNLMain::NextSeat(SeatOf(sender.actor), 2), SNLMain::MatchEnd::kLeft);
            }
            return Decision::Pass();
        case kBoardPattern:
            return Board(sender, content);
        default:
            return Decision::Pass();  // the waiting room's avatars, the shell's start signal
    }
}

RoomReferee::Decision SnlReferee::OnRpc(const RefereePlayer&, int, std::string_view method,
                                        const Value::Array&, room::RpcTarget) {
    return Decision::Refuse("Snakes and Ladders takes no remote call " + std::string(method));
}

RoomReferee::Decision SnlReferee::OnSetProperties(const RefereePlayer& sender, const Value::Map& changed) {
    auto it = changed.find(kStakeKey);
    if (it == changed.end()) {
        return Decision::Pass();
    }
    if (sender.actor != creator_) {
        return Decision::Refuse("Only the room's creator sets its stake");
    }
    if (phase_ != Phase::Waiting) {
        return Decision::Refuse("The stake is fixed once the game has begun");
    }
    const std::optional<std::int64_t> stake = StakeOfProperty(it->second);
    if (!stake) {
        return Decision::Refuse("The stake must be one of the stakes on the menu");
    }
    if (stake_ && *stake_ != *stake) {
        return Decision::Refuse("The room's stake is fixed at " + std::to_string(*stake_));
    }
    stake_ = stake;
    return Decision::Pass();
}

RoomReferee::Decision SnlReferee::Board(const RefereePlayer& sender, const Value::Array& content) {
    if (sender.actor != creator_) {
        return Decision::Refuse("Only the room's creator draws the board");
    }
    if (phase_ != Phase::Waiting) {
        return Decision::Refuse("The board is fixed once the game has begun");
    }
    if (!IntAt(content, 0) || content.size() < 2 || !content[1].IsString()) {
        return Decision::Refuse("Room event 15 holds a board index and a pattern text");
    }
    std::vector<std::int32_t> pattern = SNLMain::ParsePatternText(content[1].AsString());
    if (!SNLMain::IsValidPattern(pattern)) {
        return Decision::Refuse("The board pattern must hold 15 distinct pool indices below 19");
    }
    pattern_ = std::move(pattern);
    return Decision::Pass();
}

RoomReferee::Decision SnlReferee::Ready(const RefereePlayer& sender) {
    if (phase_ != Phase::Waiting) {
        return Decision::Consume();  // a device that came back says it again
    }
    ready_.insert(sender.actor);
    int present = 0;
    for (const RefereePlayer& p : room_.Players()) {
        present += p.active && ready_.count(p.actor) ? 1 : 0;
    }
    if (present == 2) {
        Open();
    }
    return Decision::Consume();
}

void SnlReferee::Open() {
    std::vector<RefereePlayer> players;
    for (const RefereePlayer& p : room_.Players()) {
        if (p.active && ready_.count(p.actor)) {
            players.push_back(p);
        }
    }
    // Seat 0 belongs to the lower actor number, as on both devices.
    if (players[1].actor < players[0].actor) {
        std::swap(players[0], players[1]);
    }
    for (int seat = 0; seat < 2; ++seat) {
        seatActor_[static_cast<std::size_t>(seat)] = players[static_cast<std::size_t>(seat)].actor;
        seatUser_[static_cast<std::size_t>(seat)] = players[static_cast<std::size_t>(seat)].userId;
    }
    if (room_.HasLedger() && !stake_) {
        return Refused("The room has no stake; the game cannot start");
    }
    if (pattern_.empty()) {
        return Refused("The room has no board; the game cannot start");
    }
    phase_ = Phase::Opening;
    room_.Close();
    if (!room_.HasLedger()) {
        return Opened(MatchOpened{true, {}, {}});
    }
    room_.Ledger().Open("snl", *stake_, {seatUser_[0], seatUser_[1]},
                        [this](MatchOpened opened) { Opened(opened); });
}

void SnlReferee::Opened(const MatchOpened& opened) {
    if (!opened.ok) {
        return Refused(opened.refusal);
    }
    matchId_ = opened.matchId;
    game_.emplace(SNLMain::Board(pattern_));
    phase_ = Phase::AwaitRoll;
    // With the stake the server took for each player (0: the devices keep the coins themselves).
    room_.SendEvent(0, kDiceCommitment, {Value(dice_.Commitment()), Value(matchId_.empty() ? 0 : *stake_)});
    ArmTimer();
    if (abortWhenOpened_) {
        // A player gave the place up while the match was being opened: the one who stayed wins.
        for (int seat = 0; seat < 2; ++seat) {
            bool here = false;
            for (const RefereePlayer& p : room_.Players()) {
                here = here || (p.actor == seatActor_[static_cast<std::size_t>(seat)]);
            }
            if (!here) {
                return Finish(SNLMain::NextSeat(seat, 2), SNLMain::MatchEnd::kLeft);
            }
        }
    }
}

RoomReferee::Decision SnlReferee::Roll(const RefereePlayer& sender) {
    switch (phase_) {
        case Phase::Waiting:
        case Phase::Opening:
            return Decision::Refuse("The match has not begun yet");
        case Phase::Turn:
            return Decision::Refuse("The turn in play is not over yet");
        case Phase::Over:
            return Decision::Refuse("The game is over");
        case Phase::AwaitRoll:
            break;
    }
    if (sender.actor != HolderActor()) {
        return Decision::Refuse("It is not your turn");
    }
    const int seat = game_->CurrentSeat();
    const int roll = dice_.Roll(rolls_++, SNLMain::OnlineTableFor(game_->Position(seat)));
    const SNLMain::TurnPlan plan = game_->Roll(roll);
    expected_.clear();
    for (int block : plan.steps) {
        expected_.push_back({kTokenStep, block});
    }
    if (plan.piece >= 0) {
        const bool ladder = game_->board().Pieces()[static_cast<std::size_t>(plan.piece)].IsLadder();
        expected_.push_back({ladder ? kLadderClimb : kSnakeBite, plan.piece});
    }
    expected_.push_back({kTurnHandOver, plan.landing, plan.nextSeat});
    roller_ = sender.actor;
    phase_ = Phase::Turn;
    room_.SendEvent(0, kDiceRoll, {Value(roll)});
    ArmTimer(static_cast<std::int64_t>(expected_.size()) * kPerStepUs);
    if (plan.wins) {
        Finish(plan.seat, SNLMain::MatchEnd::kFinish);
    }
    return Decision::Consume();
}

RoomReferee::Decision SnlReferee::TurnEvent(const RefereePlayer& sender, std::uint8_t code,
                                            const Value::Array& content) {
    if (expected_.empty() || sender.actor != roller_) {
        return Decision::Refuse("No turn of yours is being played");
    }
    const Expected& next = expected_.front();
    if (code != next.code) {
        return Decision::Refuse("This turn goes on with " + Code(next.code) + ", not " + Code(code));
    }
    bool shown = false;
    switch (code) {
        case kTokenStep:
            shown = content.size() == 2 && content[0].IsVector3() && IntAt(content, 1) &&
                    content[1].AsInt() == next.value;
            break;
        case kTurnHandOver:
            shown = content.size() == 3 && content[0].IsVector3() && IntAt(content, 1) && IntAt(content, 2) &&
                    content[1].AsInt() == next.value && content[2].AsInt() == next.nextSeat;
            break;
        default:  // a climb or a bite: the token's seat as its owner's actor number minus 1, and the piece
            shown = content.size() == 2 && IntAt(content, 0) && IntAt(content, 1) &&
                    content[0].AsInt() == sender.actor - 1 && content[1].AsInt() == next.value;
            break;
    }
    if (!shown) {
        return Decision::Refuse(Code(code) + " does not show the turn the server rolled");
    }
    expected_.pop_front();
    if (expected_.empty() && phase_ == Phase::Turn) {
        phase_ = Phase::AwaitRoll;
        ArmTimer();
    }
    return Decision::Pass();
}

RoomReferee::Decision SnlReferee::MissedTurn(const RefereePlayer& sender, const Value::Array& content) {
    if (sender.actor != HolderActor()) {
        return Decision::Refuse("It is not your turn");
    }
    const int seat = game_->CurrentSeat();
    const bool shown = content.size() == 3 && content[0].IsVector3() && IntAt(content, 1) &&
                       IntAt(content, 2) && content[1].AsInt() == game_->Position(seat) &&
                       content[2].AsInt() == game_->NextSeatAfterMiss();
    if (!shown) {
        return Decision::Refuse(
            "A missed turn leaves the token where it stands and the turn as the rules pass it");
    }
    if (SNLMain::TimeoutForfeits(game_->MissedCount(seat))) {
        Finish(SNLMain::NextSeat(seat, 2), SNLMain::MatchEnd::kMissed);
        return Decision::Refuse("That was your fifth missed turn: the game is over");
    }
    game_->Miss();
    ArmTimer();
    return Decision::Pass();
}

// ---- the end ----

void SnlReferee::Finish(int winnerSeat, const char* reason) {
    if (phase_ == Phase::Over) {
        return;
    }
    phase_ = Phase::Over;
    room_.SetTimer(RefereeRoom::kNoTimer);
    const std::string winner = seatUser_[static_cast<std::size_t>(winnerSeat)];
    // The decision and the seed at once, before anything of the sender is relayed (a leaver's event 6 ends
    // the game on the other device); the payout follows once the ledger has settled (-1: not yet).
    room_.SendEvent(0, kMatchResult,
                    {Value(winnerSeat), Value(reason), Value(dice_.SeedHex()), Value(-1), Value("")});
    if (matchId_.empty()) {
        return;
    }
    room_.Ledger().Settle(matchId_, MatchResult::Win(winner),
                          [this, winnerSeat, reason, winner](MatchSettled s) {
                              auto paid = s.paid.find(winner);
                              const std::int64_t coins = s.ok && paid != s.paid.end() ? paid->second : 0;
                              room_.SendEvent(0, kMatchResult,
                                              {Value(winnerSeat), Value(reason), Value(dice_.SeedHex()),
                                               Value(coins), Value(s.ok ? std::string() : s.error)});
                          });
}

void SnlReferee::Refused(const std::string& why) {
    phase_ = Phase::Over;
    room_.SetTimer(RefereeRoom::kNoTimer);
    room_.SendEvent(0, kMatchResult,
                    {Value(-1), Value(SNLMain::MatchEnd::kRefused), Value(""), Value(0), Value(why)});
}

void SnlReferee::OnRoomClosing() {
    if (phase_ == Phase::Opening || InPlay()) {
        // Nobody is left to decide for: every stake goes back.
        phase_ = Phase::Over;
        if (!matchId_.empty()) {
            room_.Ledger().Settle(matchId_, MatchResult::Abort(), [](MatchSettled) {});
        }
    }
}

// ---- players and time ----

void SnlReferee::OnPlayerEntered(const RefereePlayer& player) {
    if (creator_ == 0) {
        creator_ = player.actor;
    }
}

void SnlReferee::OnPlayerLeft(const RefereePlayer& player, bool keepsPlace) {
    switch (phase_) {
        case Phase::Waiting:
            ready_.erase(player.actor);
            return;
        case Phase::Opening:
            abortWhenOpened_ = abortWhenOpened_ || !keepsPlace;
            return;
        case Phase::AwaitRoll:
        case Phase::Turn:
            break;
        case Phase::Over:
            return;
    }
    const int seat = SeatOf(player.actor);
    if (seat < 0) {
        return;
    }
    if (!keepsPlace) {
        return Finish(SNLMain::NextSeat(seat, 2), SNLMain::MatchEnd::kLeft);
    }
    // The game waits for a player whose connection is away; its turns are not counted as missed meanwhile.
    if (player.actor == HolderActor()) {
        room_.SetTimer(RefereeRoom::kNoTimer);
    }
}

void SnlReferee::OnPlayerReturned(const RefereePlayer& player) {
    if (InPlay() && player.actor == HolderActor()) {
        ArmTimer();
    }
}

void SnlReferee::OnTimer(std::int64_t /*nowUs*/) {
    if (!InPlay()) {
        return;
    }
    const int seat = SeatOf(HolderActor());
    if (seat < 0) {
        return;
    }
    if (SNLMain::TimeoutForfeits(game_->MissedCount(seat))) {
        return Finish(SNLMain::NextSeat(seat, 2), SNLMain::MatchEnd::kMissed);
    }
    game_->AddMiss(seat);
    ArmTimer();
}

void SnlReferee::ArmTimer(std::int64_t extraUs) {
    room_.SetTimer(HolderActive() ? room_.NowUs() + kSilentTurnUs + extraUs : RefereeRoom::kNoTimer);
}

bool SnlReferee::HolderActive() const {
    const int holder = HolderActor();
    for (const RefereePlayer& p : room_.Players()) {
        if (p.actor == holder) {
            return p.active;
        }
    }
    return false;
}

int SnlReferee::SeatOf(int actor) const {
    for (int seat = 0; seat < 2; ++seat) {
        if (actor != 0 && seatActor_[static_cast<std::size_t>(seat)] == actor) {
            return seat;
        }
    }
    return -1;
}

int SnlReferee::HolderActor() const {
    if (phase_ == Phase::Turn) {
        return roller_;
    }
    return game_ ? seatActor_[static_cast<std::size_t>(game_->CurrentSeat())] : 0;
}

}  // namespace server::referee
