#include "online_snl/SnlRoomEvents.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace SNLMain {

namespace {

using online::Delivery;
using online::IntField;
using online::PositionField;
using online::SenderIndexField;
using online::SenderRule;
using online::StringField;
using room::Value;

constexpr int kSeats = 2;
constexpr int kPiecesOnBoard = BoardPattern::kPieces;

// Its upper end is the receiving board's last block, which the decoders check.
online::FieldSpec BlockIndexField() {
    // The table is fixed while the board size is known only at decoding, so this range rules out
    // negatives and OffTheBoard applies the real upper limit.
    return IntField("block index", 0, std::numeric_limits<std::int32_t>::max());
}

const SnlEventEntry kTable[] = {
    {TurnHandOver::kCode,
     {"room event 1",
      {PositionField("position"), BlockIndexField(), IntField("next seat", 0, kSeats - 1)},
      SenderRule::TurnHolder,
      Delivery::Others}},
    {TokenStep::kCode,
     {"room event 2",
      {PositionField("position"), BlockIndexField()},
      SenderRule::TurnHolder,
      Delivery::Others}},
    {LadderClimb::kCode,
     {"room event 3",
      {SenderIndexField("seat", 0, kSeats - 1), IntField("ladder", 0, kPiecesOnBoard - 1)},
      SenderRule::TurnHolder,
      Delivery::Others}},
    {SnakeBite::kCode,
     {"room event 5",
      {SenderIndexField("seat", 0, kSeats - 1), IntField("snake", 0, kPiecesOnBoard - 1)},
      SenderRule::TurnHolder,
      Delivery::Others}},
    {PlayerExit::kCode,
     {"room event 6",
      {IntField("leaving player", PlayerExit::kMasterClient, PlayerExit::kOtherPlayer)},
      SenderRule::AnyPlayer,
      Delivery::Others}},
    {DiceRoll::kCode, {"room event 7", {IntField("roll", 1, 6)}, SenderRule::Server, Delivery::Others}},
    {RollRequest::kCode, {"room event 8", {}, SenderRule::TurnHolder, Delivery::Others}},
    {GameReady::kCode, {"room event 9", {}, SenderRule::AnyPlayer, Delivery::Others}},
    {DiceCommitment::kCode,
     {"room event 11",
      {StringField("dice hash"), IntField("staked", 0, std::numeric_limits<std::int64_t>::max())},
      SenderRule::Server,
      Delivery::Others}},
    {MatchResult::kCode,
     {"room event 12",
      {IntField("winner seat", -1, kSeats - 1), StringField("reason"), StringField("seed"),
       IntField("paid", -1, std::numeric_limits<std::int64_t>::max()), StringField("message")},
      SenderRule::Server,
      Delivery::Others}},
    {AvatarShown::kCode,
     {"room event 10",
      {SenderIndexField("player index"), StringField("avatar")},
      SenderRule::AnyPlayer,
      Delivery::Others}},
    {BoardPattern::kCode,
     {"room event 15",
      {IntField("board", 0, BoardPattern::kBoardPictures - 1), StringField("pattern")},
      SenderRule::MasterClient,
      Delivery::Others}},
    {GameStart::kCode, {"room event 198", {}, SenderRule::MasterClient, Delivery::Others}},
};

const online::MessageSpec& SpecOf(std::uint8_t code) {
    // The lookup result is dereferenced directly, so every message type passed here needs an entry
    // in kTable for its kCode.
    return FindSnlEvent(code)->layout;
}

// The shared first step of every decoder: the table's checks.
template <typename Message>
std::optional<online::Decoded<Message>> Refusal(const room::EventData& event, const online::Roles& roles) {
    // An empty optional means the event passed and decoding may go on; a filled one holds the
    // refusal for the decoder to return. The code is compared first, since the layout belongs to
    // Message and would be the wrong yardstick for another event's content.
    const online::MessageSpec& layout = SpecOf(Message::kCode);
    if (event.code != Message::kCode) {
        return online::Refuse<Message>(layout, event.sender,
                                       "the event's code is " + std::to_string(event.code));
    }
    if (auto why = online::Check(layout, event.content, event.sender, roles))
        return online::Refuse<Message>(layout, event.sender, *why);
    return std::nullopt;
}

std::optional<std::string> OffTheBoard(std::int32_t blockIndex, int blockCount) {
    // Valid indices end one below the count: with 100 blocks, 99 passes and 100 is refused with
    // the range 0..99 in the text.
    if (blockIndex >= 0 && blockIndex < blockCount)
        return std::nullopt;
    return "value 2 (block index) is " + std::to_string(blockIndex) + ", outside the board's blocks 0.." +
           std::to_string(blockCount - 1);
}

std::optional<std::string> BadPattern(const std::vector<std::int32_t>& pattern) {
    // The count is checked first, which also limits the duplicate search below to 15 entries.
    if (static_cast<int>(pattern.size()) != BoardPattern::kPieces) {
        return "value 2 (pattern) holds " + std::to_string(pattern.size()) + " pool indices, expected " +
               std::to_string(BoardPattern::kPieces);
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::int32_t p = pattern[i];
        if (p < 0 || p >= BoardPattern::kDrawnFrom) {
            return "value 2 (pattern) holds pool index " + std::to_string(p) + ", outside 0.." +
                   std::to_string(BoardPattern::kDrawnFrom - 1);
        }
        // Searches only the entries before i, so an index is not compared with itself. For 3, 17,
        // 3 the second 3 is caught at i = 2.
        if (std::find(pattern.begin(), pattern.begin() + i, p) != pattern.begin() + i)
            return "value 2 (pattern) holds pool index " + std::to_string(p) + " twice";
    }
    return std::nullopt;
}

}  // namespace

std::span<const SnlEventEntry> SnlEventTable() {
    return kTable;
}

// Returns a pointer into the static table, so it stays valid and the caller must not free it.
const SnlEventEntry* FindSnlEvent(std::uint8_t code) {
    for (const SnlEventEntry& entry : kTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

Value::Array Encode(const TurnHandOver& m) {
    return {Value(m.position), Value(m.blockIndex), Value(m.nextSeat)};
}
Value::Array Encode(const TokenStep& m) {
    return {Value(m.position), Value(m.blockIndex)};
}
Value::Array Encode(const LadderClimb& m) {
    return {Value(m.seat), Value(m.ladder)};
}
Value::Array Encode(const SnakeBite& m) {
    return {Value(m.seat), Value(m.snake)};
}
Value::Array Encode(const PlayerExit& m) {
    return {Value(m.leavingPlayer)};
}
Value::Array Encode(const DiceRoll& m) {
    return {Value(m.value)};
}
Value::Array Encode(const RollRequest&) {
    return {};
}
Value::Array Encode(const GameReady&) {
    return {};
}
Value::Array Encode(const DiceCommitment& m) {
    return {Value(m.sha256), Value(m.staked)};
}
Value::Array Encode(const MatchResult& m) {
    return {Value(m.winnerSeat), Value(m.reason), Value(m.seed), Value(m.paid), Value(m.message)};
}
Value::Array Encode(const AvatarShown& m) {
    return {Value(m.playerIndex), Value(m.avatar)};
}
Value::Array Encode(const BoardPattern& m) {
    return {Value(m.board), Value(PatternText(m.pattern))};
}
Value::Array Encode(const GameStart&) {
    return {};
}

online::Decoded<TurnHandOver> DecodeTurnHandOver(const room::EventData& event, const online::Roles& roles,
                                                 int blockCount) {
    if (auto refused = Refusal<TurnHandOver>(event, roles))
        return *refused;
    const Value::Array& c = event.content;
    // Values are read by position only after Refusal has compared the content with the layout. The
    // block index still needs the board check below, as the table cannot know blockCount.
    TurnHandOver m{c[0].AsVector3(), online::Int32At(c, 1), online::Int32At(c, 2)};
    if (auto why = OffTheBoard(m.blockIndex, blockCount))
        return online::Refuse<TurnHandOver>(SpecOf(m.kCode), event.sender, *why);
    return m;
}

online::Decoded<TokenStep> DecodeTokenStep(const room::EventData& event, const online::Roles& roles,
                                           int blockCount) {
    if (auto refused = Refusal<TokenStep>(event, roles))
        return *refused;
    const Value::Array& c = event.content;
    TokenStep m{c[0].AsVector3(), online::Int32At(c, 1)};
    // Same limit as for a turn hand-over: a step must end on a block that this device's board has.
    if (auto why = OffTheBoard(m.blockIndex, blockCount))
        return online::Refuse<TokenStep>(SpecOf(m.kCode), event.sender, *why);
    return m;
}

online::Decoded<LadderClimb> DecodeLadderClimb(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<LadderClimb>(event, roles))
        return *refused;
    // No further check is needed, since the table already limits the seat and the ladder index to
    // fixed ranges.
    return LadderClimb{online::Int32At(event.content, 0), online::Int32At(event.content, 1)};
}

online::Decoded<SnakeBite> DecodeSnakeBite(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<SnakeBite>(event, roles))
        return *refused;
    return SnakeBite{online::Int32At(event.content, 0), online::Int32At(event.content, 1)};
}

online::Decoded<PlayerExit> DecodePlayerExit(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<PlayerExit>(event, roles))
        return *refused;
    const std::int32_t leaving = online::Int32At(event.content, 0);
    // The number names the sender: a player can only leave for itself.
    const std::int32_t sendersOwn =
        event.sender == roles.master ? PlayerExit::kMasterClient : PlayerExit::kOtherPlayer;
    // The table accepts 1 or 2 from any player, so the tie to the sender is made here. If actor 4
    // is the master client, actor 7 may send only 2; a 1 from it is refused.
    if (leaving != sendersOwn) {
        return online::Refuse<PlayerExit>(SpecOf(PlayerExit::kCode), event.sender,
                                          "value 1 (leaving player) is " + std::to_string(leaving) +
                                              ", but the sender's own number is " +
                                              std::to_string(sendersOwn));
    }
    return PlayerExit{leaving};
}

online::Decoded<DiceRoll> DecodeDiceRoll(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<DiceRoll>(event, roles))
        return *refused;
    return DiceRoll{online::Int32At(event.content, 0)};
}

online::Decoded<DiceCommitment> DecodeDiceCommitment(const room::EventData& event,
                                                     const online::Roles& roles) {
    if (auto refused = Refusal<DiceCommitment>(event, roles))
        return *refused;
    return DiceCommitment{event.content[0].AsString(), event.content[1].AsInt()};
}

online::Decoded<MatchResult> DecodeMatchResult(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<MatchResult>(event, roles))
        return *refused;
    const Value::Array& c = event.content;
    return MatchResult{online::Int32At(c, 0), c[1].AsString(), c[2].AsString(), c[3].AsInt(),
                       c[4].AsString()};
}

online::Decoded<AvatarShown> DecodeAvatarShown(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<AvatarShown>(event, roles))
        return *refused;
    return AvatarShown{online::Int32At(event.content, 0), event.content[1].AsString()};
}

online::Decoded<BoardPattern> DecodeBoardPattern(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<BoardPattern>(event, roles))
        return *refused;
    // Parsing skips bad pieces without reporting them, so BadPattern must run on the result:
    // "3_x_5_" yields just two indices and is refused.
    BoardPattern m{online::Int32At(event.content, 0), ParsePatternText(event.content[1].AsString())};
    // The game seats exactly these pieces from its pool: a short, long or foreign list cannot be played.
    if (auto why = BadPattern(m.pattern))
        return online::Refuse<BoardPattern>(SpecOf(BoardPattern::kCode), event.sender, *why);
    return m;
}

online::Decoded<GameStart> DecodeGameStart(const room::EventData& event, const online::Roles& roles) {
    if (auto refused = Refusal<GameStart>(event, roles))
        return *refused;
    // The event carries no values, so its code and sender are all there is to verify.
    return GameStart{};
}

}  // namespace SNLMain
