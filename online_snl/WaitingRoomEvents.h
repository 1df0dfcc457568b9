#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/room/Value.h"

// The two room events of the Snakes and Ladders waiting room, encoded and checked in one place: 10 carries a
// player's avatar, 15 the room creator's board and snake-and-ladder pattern.
namespace snlwaiting {

constexpr std::uint8_t kAvatarEvent = 10;
constexpr std::uint8_t kBoardEvent = 15;
constexpr int kPatternLength = 15;
constexpr int kPoolSize = 20;  // pieces a pattern may name: 0 to 19

struct AvatarEvent {
    int index = 0;       // the sender's actor number minus 1
    std::string avatar;  // sprite name
};

struct BoardEvent {
    int board = 0;
    std::string pattern;  // each pool index in decimal followed by "_"
};

room::Value::Array Encode(const AvatarEvent& e);
room::Value::Array Encode(const BoardEvent& e);
// Empty with `error` set when the content has the wrong shape.
std::optional<AvatarEvent> DecodeAvatar(const room::Value::Array& content, std::string& error);
std::optional<BoardEvent> DecodeBoard(const room::Value::Array& content, std::string& error);

// "3_17_0_" -> 3, 17, 0; empty and non-numeric pieces are skipped.
std::vector<int32_t> ParsePattern(const std::string& text);
std::string PatternText(const std::vector<int32_t>& pattern);
// Whether a pattern may reach the board: 15 distinct pool indices. Empty when it may, else why not.
std::string PatternProblem(const std::vector<int32_t>& pattern);

}  // namespace snlwaiting
