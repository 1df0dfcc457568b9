#include "rules/snl/Pattern.h"

#include <algorithm>
#include <charconv>

#include "rules/snl/Pieces.h"

namespace SNLMain {

namespace {
constexpr int kCandidates = 20;
}

std::vector<std::int32_t> DrawPattern(const std::function<int(int lower, int upper)>& draw) {
    std::vector<std::int32_t> pattern;
    while (static_cast<int>(pattern.size()) < kPiecesOnBoard) {
        const std::int32_t value = draw(0, kCandidates - 1);
        if (std::find(pattern.begin(), pattern.end(), value) == pattern.end()) {
            pattern.push_back(value);
        }
    }
    return pattern;
}

bool IsValidPattern(const std::vector<std::int32_t>& pattern) {
    if (static_cast<int>(pattern.size()) != kPiecesOnBoard) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] < 0 || pattern[i] >= kPatternDrawnFrom ||
            std::find(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(i), pattern[i]) !=
                pattern.begin() + static_cast<std::ptrdiff_t>(i)) {
            return false;
        }
    }
    return true;
}

std::string PatternText(const std::vector<std::int32_t>& pattern) {
    std::string text;
    for (std::int32_t p : pattern) {
        text += std::to_string(p) + "_";
    }
    return text;
}

std::vector<std::int32_t> ParsePatternText(std::string_view text) {
    std::vector<std::int32_t> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('_'), text.size());
        const std::string_view piece = text.substr(0, end);
        std::int32_t value = 0;
        const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && error == std::errc() && rest == piece.data() + piece.size()) {
            out.push_back(value);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

}  // namespace SNLMain
