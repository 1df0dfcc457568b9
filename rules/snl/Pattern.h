#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace SNLMain {

// The 15 pool indices of a board, in drawing order, and their text form of the room's event 15.

// Draws 15 distinct pool indices: `draw(0, 19)` gives an index below 19 (the candidate table 0..19 is drawn
// with its length minus 1 as the bound, so 19 never comes up); repeats are dropped.
std::vector<std::int32_t> DrawPattern(const std::function<int(int lower, int upper)>& draw);

// 15 distinct indices, each below kPatternDrawnFrom.
bool IsValidPattern(const std::vector<std::int32_t>& pattern);

// Each index in decimal followed by "_".
std::string PatternText(const std::vector<std::int32_t>& pattern);
// Split at "_"; empty or non-numeric pieces are skipped.
std::vector<std::int32_t> ParsePatternText(std::string_view text);

}  // namespace SNLMain
