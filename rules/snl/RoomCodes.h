#pragma once

#include <cstdint>

namespace SNLMain {

// The codes of the room events of online Snakes and Ladders, which the devices and the server's referee
// share. The server draws every roll: the turn holder asks with 8, the server answers everyone with 7.
namespace RoomCodes {
inline constexpr std::uint8_t kTurnHandOver = 1;     // turn holder -> other: position, block, next seat
inline constexpr std::uint8_t kTokenStep = 2;        // turn holder -> other: position, block after a step
inline constexpr std::uint8_t kLadderClimb = 3;      // turn holder -> other: seat, ladder 0..14
inline constexpr std::uint8_t kSnakeBite = 5;        // turn holder -> other: seat, snake 0..14
inline constexpr std::uint8_t kPlayerExit = 6;       // a leaving player -> other: 1 master, 2 the other
inline constexpr std::uint8_t kDiceRoll = 7;         // server -> everyone: the roll 1..6
inline constexpr std::uint8_t kRollRequest = 8;      // turn holder -> server: nothing
inline constexpr std::uint8_t kGameReady = 9;        // each device -> server, when its game scene is up
inline constexpr std::uint8_t kAvatarShown = 10;     // waiting room
inline constexpr std::uint8_t kDiceCommitment = 11;  // server -> everyone: SHA-256 of the seed, in hex
inline constexpr std::uint8_t kMatchResult = 12;     // server -> everyone: winner seat, reason, seed, paid, why
inline constexpr std::uint8_t kBoardPattern = 15;    // creator -> other: board, pattern text
inline constexpr std::uint8_t kGameStart = 198;      // the shell's game scenes
}  // namespace RoomCodes

// Why a match ended, as event 12 names it.
namespace MatchEnd {
inline constexpr const char* kFinish = "finish";    // a token reached the last block
inline constexpr const char* kLeft = "left";        // the other player left the game
inline constexpr const char* kMissed = "missed";    // the other player's fifth missed turn
inline constexpr const char* kRefused = "refused";  // the match could not be opened; nobody was charged
inline constexpr const char* kAborted = "aborted";  // no result: every stake given back
}  // namespace MatchEnd

}  // namespace SNLMain
