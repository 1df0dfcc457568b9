#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/harness/Driver.h"

namespace harness {

// Runs a script of one command per line against the app, printing one line per step. Stops at the first
// failed step with a line that names it, what was expected and what was found. A step after which a scene
// wiring error has been reported (engine::Wiring) fails with that error.
//
//   load SCENE | wait SECONDS | frames N | tap PATH | drag PATH TO_PATH | type PATH TEXT | key back
//   expect-scene NAME | expect-text PATH TEXT | expect-active PATH true|false | expect-log TEXT
//   wait-active PATH [SECONDS] | wait-scene NAME [SECONDS] | wait-text PATH TEXT (30 s)
//   wait-sprite PATH NAME [SECONDS] | dump PATH | screenshot FILE.png | realtime on|off | # comment
// Between two clients: save-text PATH FILE writes what an object shows to FILE; type-file PATH FILE [SECONDS]
// waits for FILE (another process may still be writing it) and types its content into PATH; wait-file FILE
// [SECONDS] waits for FILE (a step another process has reached).
class ScriptRunner {
public:
    static constexpr double kWaitTextSeconds = 30;

    // A command gets the rest of its line; it returns false and fills `error` when the step fails.
    using Command = std::function<bool(const std::string& args, std::string& error)>;

    ScriptRunner(Driver& driver, std::ostream& out);

    // Commands the app adds (checks of its own state, such as coins).
    void AddCommand(const std::string& name, Command command);

    // Returns the process exit code: 0 when every step passed, 1 at the first failure.
    int Run(std::istream& script);
    // Runs one line; false when it failed (the failure line is printed).
    bool RunLine(const std::string& line, int lineNumber);

    static std::vector<std::string> CommandNames();

private:
    Driver& driver_;
    std::ostream& out_;
    std::map<std::string, Command> commands_;
};

// Splits "PATH rest of line" at the first run of spaces; the rest loses one pair of surrounding quotes.
std::pair<std::string, std::string> SplitFirst(const std::string& text);
std::string Unquote(const std::string& text);

}  // namespace harness
