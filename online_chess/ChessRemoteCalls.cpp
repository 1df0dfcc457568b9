#include "online_chess/ChessRemoteCalls.h"

#include <optional>

#include "platform/room/Log.h"

namespace MultiPlayerChess {

namespace {

using online::ChoiceField;
using online::Delivery;
using online::IntField;
using online::SenderIndexField;
using online::SenderRule;
using online::StringField;
using room::Value;

// Rank 7 times 16 plus file 7 gives 119.
constexpr int kHighestSquare = 119;  // h-file of rank 7

// The start call accepts White alone, so the master client's colour is fixed and the other player
// is Black.
bool IsWhite(std::int64_t v) {
    return v == static_cast<std::int64_t>(Color::White);
}

bool IsColor(std::int64_t v) {
    return v == static_cast<std::int64_t>(Color::White) || v == static_cast<std::int64_t>(Color::Black);
}

// Both tests are needed: 8 lies within the range but has bit 8 set, so it is off the board, while
// 256 passes the mask (256 & 0x88 is 0) and is stopped by the range. The full 64-bit value is
// tested before anything narrows it.
bool IsBoardSquare(std::int64_t v) {
    return v >= 0 && v <= kHighestSquare && (v & 0x88) == 0;
}

// The pawns and the king are never a promotion's result.
bool IsPromotionChoice(std::int64_t v) {
    // None is in the list because an ordinary move carries the same three arguments as a
    // promotion.
    for (Piece p : {Piece::None, Piece::Knight, Piece::Bishop, Piece::Rook, Piece::Queen}) {
        if (v == static_cast<std::int64_t>(p))
            return true;
    }
    return false;
}

// Accepts either colour; whether it is the sender's own is settled later, in OwnColor.
online::FieldSpec ColorField(const char* name) {
    return ChoiceField(name, IsColor, "White (16) or Black (32)");
}

online::FieldSpec SquareField(const char* name) {
    return ChoiceField(name, IsBoardSquare, "a square of the 0x88 board");
}

// Each call type's kMethod must have an entry here: Send and the decoders dereference the lookup
// result without testing it for null. The order of the fields is the order of the arguments in the
// matching Encode.
const ChessRemoteCallEntry kTable[] = {
    {StartGameCall::kMethod,
     {"remote call RpcStartGame",
      {ChoiceField("master client colour", IsWhite, "White (16)")},
      SenderRule::MasterClient,
      Delivery::AllViaServer}},
    {MoveCall::kMethod,
     {"remote call RpcMove",
      {SquareField("start square"), SquareField("target square"),
       ChoiceField("promotion piece", IsPromotionChoice, "None, Knight, Bishop, Rook or Queen")},
      SenderRule::TurnHolder,
      Delivery::AllViaServer}},
    {ResignCall::kMethod,
     {"remote call RpcResign", {ColorField("colour")}, SenderRule::AnyPlayer, Delivery::AllViaServer}},
    {OfferDrawCall::kMethod, {"remote call RpcOfferDraw", {}, SenderRule::AnyPlayer, Delivery::Others}},
    {ClaimDrawCall::kMethod, {"remote call RpcClaimDraw", {}, SenderRule::AnyPlayer, Delivery::AllViaServer}},
    {TimeoutCall::kMethod,
     {"remote call RpcTimeout", {ColorField("colour")}, SenderRule::AnyPlayer, Delivery::AllViaServer}},
};

// Kept outside the table because it is raised as a room event with a code, not called by method
// name.
const online::MessageSpec kPlayerShown{
    "room event 10",
    {SenderIndexField("player index"), StringField("avatar"), StringField("name")},
    SenderRule::AnyPlayer,
    Delivery::Others,
};

// Call it only after the layout check has passed, which establishes that the argument exists and
// holds one of the accepted values.
Color ColorAt(const Value::Array& args, std::size_t index) {
    return static_cast<Color>(args[index].AsInt());
}

// None would come out as White, so callers rule None out first.
Color Opposite(Color color) {
    return color == Color::White ? Color::Black : Color::White;
}

// The shared first step of every call decoder: the table's checks.
template <typename Call>
std::optional<online::Decoded<Call>> Refusal(const Value::Array& args, const room::RpcInfo& info,
                                             const ChessRoles& roles) {
    // An empty result means that the checks passed and the caller may read the arguments;
    // otherwise the caller returns the contained refusal as it is.
    const online::MessageSpec& layout = FindChessRemoteCall(Call::kMethod)->layout;
    if (auto why = online::Check(layout, args, info.sender.actorNumber, roles.roles))
        return online::Refuse<Call>(layout, info.sender.actorNumber, *why);
    return std::nullopt;
}

// A colour that a player reports about itself (resigning, out of time) must be its own: nobody may resign or
// run out of time for the other side.
template <typename Call>
online::Decoded<Call> OwnColor(const Value::Array& args, const room::RpcInfo& info, const ChessRoles& roles) {
    if (auto refused = Refusal<Call>(args, info, roles))
        return *refused;
    const online::MessageSpec& layout = FindChessRemoteCall(Call::kMethod)->layout;
    const int sender = info.sender.actorNumber;
    // Before the start call there is no colour to compare with, and Opposite would give a made-up
    // answer.
    if (roles.localColor == Color::None)
        return online::Refuse<Call>(layout, sender, "the colours are not given out yet");
    // Calls that go to all come back to their sender too, so the sender may be this device.
    // Example: the local player is actor 1 with White, and actor 2 sends colour 16; the sender's
    // colour works out as 32, the values differ and the call is refused.
    const Color sendersColor = sender == roles.roles.local ? roles.localColor : Opposite(roles.localColor);
    const Color color = ColorAt(args, 0);
    if (color != sendersColor) {
        return online::Refuse<Call>(layout, sender,
                                    "value 1 (colour) is " + std::to_string(static_cast<int>(color)) +
                                        ", but the sender plays " +
                                        std::to_string(static_cast<int>(sendersColor)));
    }
    Call call;
    call.color = color;
    return call;
}

// The rank is the high half of the index: 119 >> 4 is 7 and 5 >> 4 is 0, while 52 >> 4 is 3. Both
// ends count, since White promotes on rank 0 and Black on rank 7.
bool OnFirstOrLastRank(int square) {
    const int rank = square >> 4;
    return rank == 0 || rank == 7;
}

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const ChessRemoteCallEntry> ChessRemoteCallTable() {
    return kTable;
}

// Compares the text of the names, not their addresses, in a linear walk over the few entries. The
// returned pointer refers to the static table and must not be freed.
const ChessRemoteCallEntry* FindChessRemoteCall(std::string_view method) {
    for (const ChessRemoteCallEntry& entry : kTable) {
        if (entry.method == method)
            return &entry;
    }
    return nullptr;
}

const online::MessageSpec& PlayerShownSpec() {
    return kPlayerShown;
}

// Combines the client's general roles with the chess turn. Example: the local player is actor 1
// with White and Black is to move; the walk over the player list skips actor 1 and makes actor 2
// the turn holder.
ChessRoles ChessRolesOf(const room::RoomClient& client, Color localColor, Color toMove) {
    ChessRoles out;
    out.localColor = localColor;
    out.roles = online::RolesOf(client);
    // Without colours or a side to move nobody can be named, so the turn holder stays as RolesOf
    // set it.
    if (localColor == Color::None || toMove == Color::None)
        return out;
    if (toMove == localColor) {
        out.roles.turnHolder = out.roles.local;
        return out;
    }
    // The first player who is not local is taken as the opponent. If the local player is alone in
    // the room, the loop ends without changing the turn holder.
    for (const room::Player& p : client.PlayerList()) {
        if (p.actorNumber != out.roles.local) {
            out.roles.turnHolder = p.actorNumber;
            break;
        }
    }
    return out;
}

Value::Array Encode(const StartGameCall& call) {
    return {Value(static_cast<std::int32_t>(call.masterClientColor))};
}
// Squares and piece go out as single bytes, unlike the colours, which the other encoders widen to
// 32 bits.
Value::Array Encode(const MoveCall& call) {
    return {Value(call.startIdx), Value(call.targetIdx),
            Value(static_cast<std::uint8_t>(call.promotionPiece))};
}
Value::Array Encode(const ResignCall& call) {
    return {Value(static_cast<std::int32_t>(call.color))};
}
Value::Array Encode(const OfferDrawCall&) {
    return {};
}
Value::Array Encode(const ClaimDrawCall&) {
    return {};
}
Value::Array Encode(const TimeoutCall& call) {
    return {Value(static_cast<std::int32_t>(call.color))};
}
Value::Array Encode(const PlayerShown& event) {
    return {Value(event.playerIndex), Value(event.avatar), Value(event.name)};
}

// Goes through the room client, because a room event needs no network view.
bool Send(room::RoomClient& client, const PlayerShown& event) {
    return online::RaiseEvent(client, PlayerShown::kCode, kPlayerShown, Encode(event));
}

online::Decoded<StartGameCall> DecodeStartGame(const Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles) {
    if (auto refused = Refusal<StartGameCall>(args, info, roles))
        return *refused;
    return StartGameCall{ColorAt(args, 0)};
}

online::Decoded<MoveCall> DecodeMove(const Value::Array& args, const room::RpcInfo& info,
                                     const ChessRoles& roles) {
    if (auto refused = Refusal<MoveCall>(args, info, roles))
        return *refused;
    MoveCall call{static_cast<std::uint8_t>(args[0].AsInt()), static_cast<std::uint8_t>(args[1].AsInt()),
                  static_cast<Piece>(args[2].AsInt())};
    // The engine applies a promotion piece as given, so one that no pawn could earn would change the board.
    if (call.promotionPiece != Piece::None && !OnFirstOrLastRank(call.targetIdx)) {
        return online::Refuse<MoveCall>(
            FindChessRemoteCall(MoveCall::kMethod)->layout, info.sender.actorNumber,
            "value 3 (promotion piece) is " + std::to_string(static_cast<int>(call.promotionPiece)) +
                " for a move onto square " + std::to_string(call.targetIdx) +
                ", which is not on the first or last rank");
    }
    return call;
}

// The board must still show the position before this move. It is taken as non-const because the
// legality test plays candidates on it and takes them back.
online::Decoded<MoveCall> DecodeOpponentMove(const Value::Array& args, const room::RpcInfo& info,
                                             const ChessRoles& roles, Chessboard& board) {
    online::Decoded<MoveCall> decoded = DecodeMove(args, info, roles);
    // The refusal is passed on unchanged, so it is not reported a second time.
    if (!decoded) {
        return decoded;
    }
    const MoveCall call = *decoded;
    const online::MessageSpec& layout = FindChessRemoteCall(MoveCall::kMethod)->layout;
    const int sender = info.sender.actorNumber;
    const int start = call.startIdx;
    const int target = call.targetIdx;
    // The colour is compared separately because the legality walk serves either side, whoever is
    // to move. Without it, a legal move of the receiver's own piece would pass.
    if (board.GetPiece(start).second != board.CurrentPlayer || !board.IsLegalMove(start, target)) {
        return online::Refuse<MoveCall>(layout, sender,
                                        "square " + std::to_string(start) + " to square " +
                                            std::to_string(target) + " is no legal move here");
    }
    // The two facts must agree, so a missing promotion piece and a superfluous one are both
    // refused. A queen named for a rook's move onto rank 0 passes DecodeMove and is stopped here.
    const bool promotes = board.IsLegalPromotionMove(start, target);
    if (promotes != (call.promotionPiece != Piece::None)) {
        return online::Refuse<MoveCall>(layout, sender,
                                        promotes ? "a pawn reaching the last rank needs a promotion piece"
                                                 : "value 3 (promotion piece) is " +
                                                       std::to_string(static_cast<int>(call.promotionPiece)) +
                                                       ", but the move is no promotion");
    }
    return call;
}

online::Decoded<ResignCall> DecodeResign(const Value::Array& args, const room::RpcInfo& info,
                                         const ChessRoles& roles) {
    return OwnColor<ResignCall>(args, info, roles);
}

online::Decoded<OfferDrawCall> DecodeOfferDraw(const Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles) {
    if (auto refused = Refusal<OfferDrawCall>(args, info, roles))
        return *refused;
    return OfferDrawCall{};
}

online::Decoded<ClaimDrawCall> DecodeClaimDraw(const Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles) {
    if (auto refused = Refusal<ClaimDrawCall>(args, info, roles))
        return *refused;
    return ClaimDrawCall{};
}

online::Decoded<TimeoutCall> DecodeTimeout(const Value::Array& args, const room::RpcInfo& info,
                                           const ChessRoles& roles) {
    return OwnColor<TimeoutCall>(args, info, roles);
}

online::Decoded<PlayerShown> DecodePlayerShown(const room::EventData& event, const online::Roles& roles) {
    // The code comes first, since the layout describes the content of this one event and says
    // nothing about others.
    if (event.code != PlayerShown::kCode) {
        return online::Refuse<PlayerShown>(kPlayerShown, event.sender,
                                           "the event's code is " + std::to_string(event.code));
    }
    if (auto why = online::Check(kPlayerShown, event.content, event.sender, roles))
        return online::Refuse<PlayerShown>(kPlayerShown, event.sender, *why);
    // The content is read by position only after the check has confirmed its fields.
    return PlayerShown{online::Int32At(event.content, 0), event.content[1].AsString(),
                       event.content[2].AsString()};
}

// ---- the server's calls ------------------------------------------------------------------------------

namespace {

template <typename Call>
online::Decoded<Call> RefuseServerCall(const room::RpcInfo& info, const std::string& why) {
    const std::string reason = std::string("remote call ") + Call::kMethod + " from actor " +
                               std::to_string(info.sender.actorNumber) + " refused: " + why;
    room::LogWarning(reason);
    return online::Decoded<Call>::Refused(reason);
}

// Why the call is not the server's of this shape: `shape` is one letter per argument, i for an integer,
// n for a number, s for a string, b for a bool.
std::optional<std::string> ServerCallFault(const Value::Array& args, const room::RpcInfo& info,
                                           std::string_view shape) {
    if (info.sender.actorNumber != 0)
        return "only the server sends it";
    if (args.size() != shape.size())
        return std::to_string(args.size()) + " arguments, not " + std::to_string(shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Value& v = args[i];
        const bool fits = shape[i] == 'i'   ? v.IsInt()
                          : shape[i] == 'n' ? v.IsInt() || v.IsFloat()
                          : shape[i] == 's' ? v.IsString()
                                            : v.IsBool();
        if (!fits)
            return "argument " + std::to_string(i + 1) + " is of the wrong type";
    }
    return std::nullopt;
}

double Number(const Value& v) {
    return v.IsInt() ? static_cast<double>(v.AsInt()) : v.AsFloat();
}

}  // namespace

online::Decoded<GameStartedCall> DecodeGameStarted(const Value::Array& args, const room::RpcInfo& info) {
    if (auto why = ServerCallFault(args, info, "iin"))
        return RefuseServerCall<GameStartedCall>(info, *why);
    GameStartedCall call{static_cast<int>(args[0].AsInt()), args[1].AsInt(), Number(args[2])};
    if (call.whiteActor <= 0 || call.stake < 0 || !(call.clockSeconds > 0))
        return RefuseServerCall<GameStartedCall>(info, "values out of range");
    return call;
}

online::Decoded<GameRefusedCall> DecodeGameRefused(const Value::Array& args, const room::RpcInfo& info) {
    if (auto why = ServerCallFault(args, info, "s"))
        return RefuseServerCall<GameRefusedCall>(info, *why);
    return GameRefusedCall{args[0].AsString()};
}

online::Decoded<MoveRefusedCall> DecodeMoveRefused(const Value::Array& args, const room::RpcInfo& info) {
    if (auto why = ServerCallFault(args, info, "iis"))
        return RefuseServerCall<MoveRefusedCall>(info, *why);
    return MoveRefusedCall{static_cast<int>(args[0].AsInt()), static_cast<int>(args[1].AsInt()),
                           args[2].AsString()};
}

online::Decoded<GameOverCall> DecodeGameOver(const Value::Array& args, const room::RpcInfo& info) {
    if (auto why = ServerCallFault(args, info, "isiib"))
        return RefuseServerCall<GameOverCall>(info, *why);
    const std::int64_t winner = args[0].AsInt();
    if (winner != 0 && !IsColor(winner))
        return RefuseServerCall<GameOverCall>(info, "the winner is not a colour");
    return GameOverCall{static_cast<Color>(winner), args[1].AsString(), args[2].AsInt(), args[3].AsInt(),
                        args[4].AsBool()};
}

}  // namespace MultiPlayerChess
