#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/online/MessageSpec.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"
#include "rules/chess/Chessboard.h"

namespace MultiPlayerChess {

// The remote calls of online chess, sent through the match controller's network view by method name, and
// the one room event of the chess waiting room, as both devices speak them.
//
// call            arguments, in order                          who may send it          delivered to
// RpcStartGame    master client's colour (always White, 16)    the master client        all via server
// RpcMove         start square, target square, promotion piece the player to move       all via server
// RpcResign       the resigning colour: the sender's own       either player            all via server
// RpcOfferDraw    nothing                                      either player            the others
// RpcClaimDraw    nothing                                      either player            all via server
// RpcTimeout      the colour out of time: the sender's own     either player            all via server
// room event 10   player index (sender - 1), avatar name, player name   either player   the others
//
// In a private room the server referees: it takes RpcStartGame, RpcResign, RpcClaimDraw and RpcTimeout in as
// requests and answers with its own calls (below), relays RpcMove only once it has checked it, and
// RpcOfferDraw while the game runs.
//
// Colours travel as 32-bit integers (White 16, Black 32), squares as 0x88 indices on the board (0..119),
// pieces as their one-byte values; the promotion piece is None, Knight, Bishop, Rook or Queen, and not None
// only for a move onto the first or last rank.

struct StartGameCall {
    static constexpr const char* kMethod = "RpcStartGame";
    Color masterClientColor = Color::White;
};

struct MoveCall {
    static constexpr const char* kMethod = "RpcMove";
    std::uint8_t startIdx = 0;
    std::uint8_t targetIdx = 0;
    Piece promotionPiece = Piece::None;
};

struct ResignCall {
    static constexpr const char* kMethod = "RpcResign";
    Color color = Color::None;
};

struct OfferDrawCall {
    static constexpr const char* kMethod = "RpcOfferDraw";
};

struct ClaimDrawCall {
    static constexpr const char* kMethod = "RpcClaimDraw";
};

struct TimeoutCall {
    static constexpr const char* kMethod = "RpcTimeout";
    Color color = Color::None;
};

// Room event 10 of the chess waiting room: the sender's avatar and name, for its slot on the other device.
struct PlayerShown {
    static constexpr std::uint8_t kCode = 10;
    std::int32_t playerIndex = 0;
    std::string avatar;  // a sprite name
    std::string name;
};

// The server's calls: it referees the game, and only it starts it, refuses a move and ends it. They come
// with sender 0 (the server), to both players unless said otherwise:
// RpcGameStarted  the White player's actor number, the stake, each side's clock seconds
// RpcGameRefused  why the game cannot start (nobody was charged)
// RpcMoveRefused  start square, target square, why (to the mover only: the move is not played)
// RpcGameOver     the winner's colour (0: none), the message, paid to White, paid to Black, whether paid
struct GameStartedCall {
    static constexpr const char* kMethod = "RpcGameStarted";
    int whiteActor = 0;
    std::int64_t stake = 0;
    double clockSeconds = 0;
};

struct GameRefusedCall {
    static constexpr const char* kMethod = "RpcGameRefused";
    std::string why;
};

struct MoveRefusedCall {
    static constexpr const char* kMethod = "RpcMoveRefused";
    int startIdx = 0;
    int targetIdx = 0;
    std::string why;
};

struct GameOverCall {
    static constexpr const char* kMethod = "RpcGameOver";
    Color winner = Color::None;
    std::string message;
    std::int64_t paidWhite = 0;
    std::int64_t paidBlack = 0;
    bool paid = false;
};

// Decoders of the server's calls: refused (and logged) when a player sent one or the shape is wrong.
online::Decoded<GameStartedCall> DecodeGameStarted(const room::Value::Array& args, const room::RpcInfo& info);
online::Decoded<GameRefusedCall> DecodeGameRefused(const room::Value::Array& args, const room::RpcInfo& info);
online::Decoded<MoveRefusedCall> DecodeMoveRefused(const room::Value::Array& args, const room::RpcInfo& info);
online::Decoded<GameOverCall> DecodeGameOver(const room::Value::Array& args, const room::RpcInfo& info);

// One entry of the table of calls.
struct ChessRemoteCallEntry {
    const char* method;
    online::MessageSpec layout;
};

std::span<const ChessRemoteCallEntry> ChessRemoteCallTable();
// nullptr for a method that online chess does not have.
const ChessRemoteCallEntry* FindChessRemoteCall(std::string_view method);
// The waiting room's event 10.
const online::MessageSpec& PlayerShownSpec();

// Who is who on the receiving device: the roles, with the turn holder being the player whose colour is to
// move, and the local player's colour (None until the start call has given the colours out).
struct ChessRoles {
    online::Roles roles;
    Color localColor = Color::None;
};

ChessRoles ChessRolesOf(const room::RoomClient& client, Color localColor, Color toMove);

room::Value::Array Encode(const StartGameCall& call);
room::Value::Array Encode(const MoveCall& call);
room::Value::Array Encode(const ResignCall& call);
room::Value::Array Encode(const OfferDrawCall& call);
room::Value::Array Encode(const ClaimDrawCall& call);
room::Value::Array Encode(const TimeoutCall& call);
room::Value::Array Encode(const PlayerShown& event);

// Sends a call through the view as the table says (false when the client refuses or the arguments do not
// fit its entry, which is logged).
template <typename Call>
bool Send(room::NetworkView& view, const Call& call) {
    const ChessRemoteCallEntry& entry = *FindChessRemoteCall(Call::kMethod);
    return online::CallRemote(view, entry.method, entry.layout, Encode(call));
}
bool Send(room::RoomClient& client, const PlayerShown& event);

// Decoders: the typed call, or a refusal (logged once) when the sender may not send it or its arguments do
// not fit.
online::Decoded<StartGameCall> DecodeStartGame(const room::Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles);
online::Decoded<MoveCall> DecodeMove(const room::Value::Array& args, const room::RpcInfo& info,
                                     const ChessRoles& roles);
// An opponent's move, checked against the receiving device's board before it is shown or timed: the piece
// on the start square is the side to move's and may go to the target, and the promotion piece is given
// exactly for a pawn reaching the last rank. The board is read only after the shape checks passed.
online::Decoded<MoveCall> DecodeOpponentMove(const room::Value::Array& args, const room::RpcInfo& info,
                                             const ChessRoles& roles, Chessboard& board);
online::Decoded<ResignCall> DecodeResign(const room::Value::Array& args, const room::RpcInfo& info,
                                         const ChessRoles& roles);
online::Decoded<OfferDrawCall> DecodeOfferDraw(const room::Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles);
online::Decoded<ClaimDrawCall> DecodeClaimDraw(const room::Value::Array& args, const room::RpcInfo& info,
                                               const ChessRoles& roles);
online::Decoded<TimeoutCall> DecodeTimeout(const room::Value::Array& args, const room::RpcInfo& info,
                                           const ChessRoles& roles);
online::Decoded<PlayerShown> DecodePlayerShown(const room::EventData& event, const online::Roles& roles);

}  // namespace MultiPlayerChess
