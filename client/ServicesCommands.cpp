/*
 * Registers one script command that drives the results window. The text after the command is cut
 * at "|" into prizes, finished players and others, checked, turned into two player lists and
 * handed to the window's showWindow in a single call. Bad input or a scene without the window puts
 * a message in `error` and returns false before anything is shown.
 */
#include "client/ServicesCommands.h"

#include <charconv>
#include <sstream>

#include "platform/harness/ScriptRunner.h"
#include "services/GameFinishWindowController.h"

namespace client {

namespace {

std::string Trim(const std::string& s) {
    // Only spaces and tabs count as blank. Text with nothing else gives an empty string.
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) {
        return "";
    }
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Keeps empty parts and returns at least one part, even for empty text: "a||b" on "|" gives "a",
// "" and "b". The separator must not be empty, or `start` would never move on and the loop would
// not end.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + separator.size();
    }
}

// The whole text must be one number that fits an int. "12" passes, while "12x", "+12" and the
// empty string do not.
bool ParseInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void AddServicesCommands(harness::ScriptRunner& runner) {
    runner.AddCommand("show-results", [](const std::string& args, std::string& error) {
        const std::vector<std::string> groups = SplitOn(args, "|");
        // Reading groups[0] before the count is checked is fine, because SplitOn returns at least
        // one part.
        std::istringstream prizes(groups[0]);
        std::string first, second;
        int firstPrize = 0, secondPrize = 0;
        if (groups.size() != 3 || !(prizes >> first >> second) || !ParseInt(first, firstPrize) ||
            !ParseInt(second, secondPrize)) {
            error = "show-results needs FIRST_PRIZE SECOND_PRIZE | FINISHED ; ... | OTHERS ; ...";
            return false;
        }
        GameFinishWindowController* window = GameFinishWindowController::Instance;
        if (!window) {
            error = "no results window in this scene (load GameFinishWindow first)";
            return false;
        }
        std::vector<GameFinishWindowController::Player> lists[2];
        // Counts on across both lists, so the avatars continue from the finished players to the
        // others: two finished get avatar_0 and avatar_1, and the first of the others avatar_2.
        // After avatar_7 it begins again at avatar_0.
        int place = 0;
        for (int g = 0; g < 2; ++g) {
            // Without this a blank group would add one player with no name, since SplitOn gives
            // one part even for empty text.
            if (Trim(groups[g + 1]).empty()) {
                continue;
            }
            for (const std::string& raw : SplitOn(groups[g + 1], ";")) {
                const std::string name = Trim(raw);
                lists[g].push_back({name, "avatar_" + std::to_string(place++ % 8), name});
            }
        }
        window->showWindow(lists[0], lists[1], firstPrize, secondPrize);
        return true;
    });
}

}  // namespace client
