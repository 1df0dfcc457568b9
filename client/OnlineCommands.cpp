/*
 * Adds a script step that holds the script until the engine log contains a text, running frames
 * meanwhile, and fails once the time limit has passed.
 */
#include "client/OnlineCommands.h"

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/harness/ScriptRunner.h"

namespace client {

namespace {

// Runs frames in real time until the condition holds; false after `seconds`.
bool RunUntil(const std::function<bool()>& condition, double seconds) {
    engine::Engine& e = engine::Engine::Current();
    // The pacing in force is saved and put back, so a wait does not change the speed of later
    // steps.
    const bool pacing = e.clock().RealtimePacing();
    e.clock().SetRealtimePacing(true);
    const bool ok = e.RunUntil(condition, seconds);
    e.clock().SetRealtimePacing(pacing);
    return ok;
}

}  // namespace

void AddOnlineCommands(harness::ScriptRunner& runner) {
    runner.AddCommand("wait-log", [](const std::string& args, std::string& error) {
        // TEXT may be quoted; a trailing number is the time limit.
        std::string text = args;
        double seconds = 10;
        // A last word that parses whole as a number is taken as the limit: round 2 looks for
        // "round" for 2 seconds. Quoting prevents this, since the last word of "round 2" then ends
        // in a quote mark and the limit stays 10.
        if (const size_t space = text.find_last_of(' '); space != std::string::npos) {
            char* end = nullptr;
            const std::string last = text.substr(space + 1);
            const double parsed = std::strtod(last.c_str(), &end);
            if (end && *end == '\0' && !last.empty()) {
                seconds = parsed;
                text = text.substr(0, space);
            }
        }
        text = harness::Unquote(text);
        if (!RunUntil([&] { return engine::Log::Contains(text); }, seconds)) {
            error = "no log line with \"" + text + "\" after " + std::to_string(seconds) + " s";
            return false;
        }
        return true;
    });
}

}  // namespace client
