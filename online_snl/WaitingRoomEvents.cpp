/*
 * Packs the two waiting-room events into room values and unpacks them again, and converts a
 * pattern between numbers and text. A pattern goes out through PatternText and Encode, and comes
 * back through DecodeBoard and ParsePattern. Decoding checks only the shape of the content and
 * parsing drops what it cannot read, so PatternProblem has to pass the parsed list before it is
 * used.
 */
#include "online_snl/WaitingRoomEvents.h"

#include <charconv>
#include <set>

namespace snlwaiting {

using room::Value;

room::Value::Array Encode(const AvatarEvent& e) {
    return {Value(e.index), Value(e.avatar)};
}

room::Value::Array Encode(const BoardEvent& e) {
    return {Value(e.board), Value(e.pattern)};
}

std::optional<AvatarEvent> DecodeAvatar(const Value::Array& c, std::string& error) {
    // The size test comes first so that both elements exist when their types are read; values
    // after the second are ignored.
    if (c.size() < 2 || !c[0].IsInt() || !c[1].IsString()) {
        error = "event 10 needs an integer and a string";
        return std::nullopt;
    }
    return AvatarEvent{static_cast<int>(c[0].AsInt()), c[1].AsString()};
}

std::optional<BoardEvent> DecodeBoard(const Value::Array& c, std::string& error) {
    if (c.size() < 2 || !c[0].IsInt() || !c[1].IsString()) {
        error = "event 15 needs an integer and a string";
        return std::nullopt;
    }
    return BoardEvent{static_cast<int>(c[0].AsInt()), c[1].AsString()};
}

std::vector<int32_t> ParsePattern(const std::string& text) {
    std::vector<int32_t> out;
    size_t start = 0;
    // With "<=" the text after a final "_" counts as one more, empty piece: "3_17_" yields 3, 17
    // and an empty piece at 5, then start becomes 6 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('_', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        int32_t value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value);
        // A piece counts only when it is a number to its last character and fits 32 bits; "7x" is
        // dropped, which shortens the list.
        if (first != last && ec == std::errc() && ptr == last) {
            out.push_back(value);
        }
        start = end + 1;
    }
    return out;
}

std::string PatternText(const std::vector<int32_t>& pattern) {
    std::string text;
    for (int32_t v : pattern) {
        text += std::to_string(v) + "_";
    }
    return text;
}

std::string PatternProblem(const std::vector<int32_t>& pattern) {
    if (static_cast<int>(pattern.size()) != kPatternLength) {
        return "the pattern holds " + std::to_string(pattern.size()) + " values, not 15";
    }
    std::set<int32_t> seen;
    for (int32_t v : pattern) {
        if (v < 0 || v >= kPoolSize) {
            return "pattern value " + std::to_string(v) + " is not a piece of the pool";
        }
        if (!seen.insert(v).second) {
            return "pattern value " + std::to_string(v) + " is repeated";
        }
    }
    return "";
}

}  // namespace snlwaiting
