#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/online/MessageSpec.h"
#include "platform/room/RoomClient.h"
#include "rules/snl/Pattern.h"  // the pattern text that event 15 carries
#include "rules/snl/Pieces.h"
#include "rules/snl/RoomCodes.h"

namespace SNLMain {

// The room events of online Snakes and Ladders and its waiting room, as both devices speak them. Every event
// goes reliably to the other players of the room; the sender applies the change to itself directly.
//
// code  content, in order                                   who may send it
//  1    position, block index, seat that has the turn next   the turn holder, at the end of every turn
//  2    position after one step, block index                 the turn holder, after each step of a walk
//  3    seat of the climbing token (sender - 1), ladder 0..14 the turn holder, when a climb begins
//  5    seat of the bitten token (sender - 1), snake 0..14   the turn holder, just before a bite
//  6    1 when the leaving player is the master client, else 2   either player, when leaving the game
//  7    roll 1..6                                            the server, to everyone, for the turn holder
//  8    nothing: the turn holder asks the server to roll      the turn holder
//  9    nothing: this device's game scene is up               either player
// 11    SHA-256 of the dice seed (hex), stake it took        the server, when the match opens
// 12    winner seat (-1 none), reason, seed, coins paid, why  the server, at the end
// 10    player index (sender - 1), avatar name               either player of a private room
// 15    board 0..3, pattern text ("3_17_0_...": 15 pool indices)  the master client of a private room
// 198   nothing                                              the room's owner, for the shell's game scenes
//
// A position is three finite 32-bit floats (a token's world position); a block index lies on the receiving
// device's board (0 is the starting block). Seats are 0 and 1, seat 0 belonging to the lower actor number.

// 1: the turn passes (or stays, after a six).
struct TurnHandOver {
    static constexpr std::uint8_t kCode = 1;
    room::Vector3 position;
    std::int32_t blockIndex = 0;
    std::int32_t nextSeat = 0;
};

// 2: one step of a walk has ended.
struct TokenStep {
    static constexpr std::uint8_t kCode = 2;
    room::Vector3 position;
    std::int32_t blockIndex = 0;
};

// 3: the turn holder's token begins to climb a ladder.
struct LadderClimb {
    static constexpr std::uint8_t kCode = 3;
    std::int32_t seat = 0;
    std::int32_t ladder = 0;  // index into the 15 pieces on the board
};

// 5: a snake is about to bite the turn holder's token.
struct SnakeBite {
    static constexpr std::uint8_t kCode = 5;
    std::int32_t seat = 0;
    std::int32_t snake = 0;  // index into the 15 pieces on the board
};

// 6: the sender leaves the game; the other player wins.
struct PlayerExit {
    static constexpr std::uint8_t kCode = 6;
    static constexpr std::int32_t kMasterClient = 1;
    static constexpr std::int32_t kOtherPlayer = 2;
    std::int32_t leavingPlayer = kMasterClient;
};

// 7: the server rolled the turn holder's die to this value.
struct DiceRoll {
    static constexpr std::uint8_t kCode = RoomCodes::kDiceRoll;
    std::int32_t value = 1;
};

// 8: the turn holder asks the server to roll.
struct RollRequest {
    static constexpr std::uint8_t kCode = RoomCodes::kRollRequest;
};

// 9: this device's game scene is up; once both are, the server opens the match.
struct GameReady {
    static constexpr std::uint8_t kCode = RoomCodes::kGameReady;
};

// 11: the server's commitment to the dice of this match.
struct DiceCommitment {
    static constexpr std::uint8_t kCode = RoomCodes::kDiceCommitment;
    std::string sha256;       // hex
    std::int64_t staked = 0;  // each player's stake the server took; 0: the devices keep the coins
};

// 12: the end of the match as the server decided it.
struct MatchResult {
    static constexpr std::uint8_t kCode = RoomCodes::kMatchResult;
    std::int32_t winnerSeat = -1;  // -1: nobody (the match did not start)
    std::string reason;            // MatchEnd
    std::string seed;              // hex; empty when no roll was made
    std::int64_t paid = -1;        // coins the server paid the winner; -1 until it has settled
    std::string message;           // why, when the match was refused or not settled
};

// 10: the sender's avatar, for the waiting room's slot of the sender.
struct AvatarShown {
    static constexpr std::uint8_t kCode = 10;
    std::int32_t playerIndex = 0;
    std::string avatar;  // a sprite name
};

// 15: the board picture and the snake and ladder pieces that the room's creator drew.
struct BoardPattern {
    static constexpr std::uint8_t kCode = 15;
    static constexpr int kPieces = kPiecesOnBoard;
    static constexpr int kDrawnFrom = kPatternDrawnFrom;
    static constexpr int kBoardPictures = 4;  // board pictures 0..3
    std::int32_t board = 0;
    std::vector<std::int32_t> pattern;  // 15 distinct pool indices, in order; sent as PatternText(pattern)
};

// 198: tells the shell's game scenes on the other devices that the game begins.
struct GameStart {
    static constexpr std::uint8_t kCode = 198;
};

// One entry of the table.
struct SnlEventEntry {
    std::uint8_t code;
    online::MessageSpec layout;
};

// Every event this game sends and accepts, by code.
std::span<const SnlEventEntry> SnlEventTable();
// nullptr for a code this game does not use (the shell's own games send codes of their own).
const SnlEventEntry* FindSnlEvent(std::uint8_t code);

// Content for sending.
room::Value::Array Encode(const TurnHandOver& m);
room::Value::Array Encode(const TokenStep& m);
room::Value::Array Encode(const LadderClimb& m);
room::Value::Array Encode(const SnakeBite& m);
room::Value::Array Encode(const PlayerExit& m);
room::Value::Array Encode(const DiceRoll& m);
room::Value::Array Encode(const RollRequest& m);
room::Value::Array Encode(const GameReady& m);
room::Value::Array Encode(const DiceCommitment& m);
room::Value::Array Encode(const MatchResult& m);
room::Value::Array Encode(const AvatarShown& m);
room::Value::Array Encode(const BoardPattern& m);
room::Value::Array Encode(const GameStart& m);

// Sends a message to the other players of the room as the table says (false when the client refuses or the
// content does not fit its entry, which is logged).
template <typename Message>
bool Send(room::RoomClient& client, const Message& message) {
    return online::RaiseEvent(client, Message::kCode, FindSnlEvent(Message::kCode)->layout, Encode(message));
}

// Decoders: the typed message, or a refusal (logged once) when the sender may not send it or its content does
// not fit. roles.turnHolder is the actor number that owns the seat whose turn it is; blockCount the number
// of blocks of the receiving device's board.
online::Decoded<TurnHandOver> DecodeTurnHandOver(const room::EventData& event, const online::Roles& roles,
                                                 int blockCount);
online::Decoded<TokenStep> DecodeTokenStep(const room::EventData& event, const online::Roles& roles,
                                           int blockCount);
online::Decoded<LadderClimb> DecodeLadderClimb(const room::EventData& event, const online::Roles& roles);
online::Decoded<SnakeBite> DecodeSnakeBite(const room::EventData& event, const online::Roles& roles);
online::Decoded<PlayerExit> DecodePlayerExit(const room::EventData& event, const online::Roles& roles);
online::Decoded<DiceRoll> DecodeDiceRoll(const room::EventData& event, const online::Roles& roles);
online::Decoded<DiceCommitment> DecodeDiceCommitment(const room::EventData& event,
                                                     const online::Roles& roles);
online::Decoded<MatchResult> DecodeMatchResult(const room::EventData& event, const online::Roles& roles);
online::Decoded<AvatarShown> DecodeAvatarShown(const room::EventData& event, const online::Roles& roles);
online::Decoded<BoardPattern> DecodeBoardPattern(const room::EventData& event, const online::Roles& roles);
online::Decoded<GameStart> DecodeGameStart(const room::EventData& event, const online::Roles& roles);

}  // namespace SNLMain
