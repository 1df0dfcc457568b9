#include "platform/harness/ScriptRunner.h"

#include <istream>
#include <ostream>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"

namespace harness {

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // A blank string has to leave here, because substr with npos as its start would throw.
    if (a == std::string::npos) {
        return "";
    }
    size_t b = s.find_last_not_of(" \t\r\n");
    // For "  tap A " a is 2 and b is 6, so five characters, "tap A", are kept. The carriage return
    // counts as blank too, so lines that end in one, which getline leaves in place, parse the
    // same.
    return s.substr(a, b - a + 1);
}

std::string Unquote(const std::string& text) {
    std::string t = Trim(text);
    // The length test keeps a lone quote, which is both front and back, as it is. Trimming
    // happened before this, so blanks inside the quotes survive.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        return t.substr(1, t.size() - 2);
    }
    return t;
}

std::pair<std::string, std::string> SplitFirst(const std::string& text) {
    std::string t = Trim(text);
    size_t space = t.find_first_of(" \t");
    if (space == std::string::npos) {
        return {t, ""};
    }
    // Trim drops the rest of the run of blanks: "A/B   some text" gives "A/B" and "some text".
    // Quotes mean nothing at this point, so the first part cannot contain a blank.
    return {t.substr(0, space), Trim(t.substr(space + 1))};
}

static bool ParseSeconds(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        // stod stops at the first character it cannot use: "5s" gives 5 with used at 1 of 2
        // characters and is refused. Text without a number, or with one out of range, makes it
        // throw, which ends in false as well. out may have been changed even when the result is
        // false.
        return used == text.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

// The picture an object shows: its sprite renderer's, else its image's.
static std::string SpriteOf(const engine::Object& o) {
    if (auto* s = o.Get<engine::SpriteRenderer>()) {
        return s->sprite;
    }
    if (auto* i = o.Get<engine::Image>()) {
        return i->sprite;
    }
    return "";
}

ScriptRunner::ScriptRunner(Driver& driver, std::ostream& out) : driver_(driver), out_(out) {
    Driver& d = driver_;
    engine::Engine& e = d.engine();
    commands_["load"] = [&d](const std::string& args, std::string& error) {
        return d.Load(Unquote(args), error);
    };
    commands_["wait"] = [&d](const std::string& args, std::string& error) {
        double s = 0;
        if (!ParseSeconds(args, s)) {
            error = "wait needs a number of seconds, found \"" + args + "\"";
            return false;
        }
        d.Wait(s);
        return true;
    };
    commands_["frames"] = [&d](const std::string& args, std::string& error) {
        double n = 0;
        if (!ParseSeconds(args, n) || n != static_cast<int>(n)) {
            error = "frames needs a whole number, found \"" + args + "\"";
            return false;
        }
        d.Frames(static_cast<int>(n));
        return true;
    };
    commands_["tap"] = [&d](const std::string& args, std::string& error) {
        return d.Tap(Unquote(args), error);
    };
    commands_["click"] = [&d](const std::string& args, std::string& error) {
        return d.Click(Unquote(args), error);
    };
    commands_["drag"] = [&d](const std::string& args, std::string& error) {
        auto [from, to] = SplitFirst(args);
        if (to.empty()) {
            error = "drag needs PATH TO_PATH";
            return false;
        }
        return d.Drag(from, to, error);
    };
    commands_["type"] = [&d](const std::string& args, std::string& error) {
        auto [path, text] = SplitFirst(args);
        return d.Type(path, Unquote(text), error);
    };
    commands_["key"] = [&d](const std::string& args, std::string& error) {
        if (Trim(args) != "back") {
            error = "only \"key back\" is known, found \"key " + args + "\"";
            return false;
        }
        d.Back();
        return true;
    };
    commands_["expect-scene"] = [&e](const std::string& args, std::string& error) {
        if (e.sceneName() == Unquote(args)) {
            return true;
        }
        error = "expected scene \"" + Unquote(args) + "\", found \"" + e.sceneName() + "\"";
        return false;
    };
    commands_["expect-text"] = [&d](const std::string& args, std::string& error) {
        auto [path, text] = SplitFirst(args);
        engine::Object* o = d.Resolve(path);
        if (!o) {
            error = "no object at " + path;
            return false;
        }
        std::string found = Driver::TextOf(*o);
        if (found == Unquote(text)) {
            return true;
        }
        error = "expected text \"" + Unquote(text) + "\", found \"" + found + "\"";
        return false;
    };
    commands_["expect-active"] = [&d](const std::string& args, std::string& error) {
        auto [path, flag] = SplitFirst(args);
        if (flag != "true" && flag != "false") {
            error = "expect-active needs true or false, found \"" + flag + "\"";
            return false;
        }
        engine::Object* o = d.Resolve(path);
        bool active = o && o->activeInHierarchy();
        if (active == (flag == "true")) {
            return true;
        }
        error = std::string("expected ") + path + " active " + flag + ", found " +
                (o ? (active ? "true" : "false") : "no such object");
        return false;
    };
    commands_["expect-log"] = [](const std::string& args, std::string& error) {
        std::string text = Unquote(args);
        if (engine::Log::Contains(text)) {
            return true;
        }
        error = "expected a log line containing \"" + text + "\", found none";
        return false;
    };
    commands_["wait-active"] = [&d](const std::string& args, std::string& error) {
        auto [path, secondsText] = SplitFirst(args);
        double seconds = 30;
        if (!secondsText.empty() && !ParseSeconds(secondsText, seconds)) {
            error = "wait-active needs PATH [SECONDS]";
            return false;
        }
        bool ok = d.WaitUntil(
            [&] {
                engine::Object* o = d.Resolve(path);
                return o && o->activeInHierarchy();
            },
            seconds);
        if (!ok) {
            error = "expected " + path + " to be shown within " + secondsText + " s, it was not";
        }
        return ok;
    };
    commands_["wait-scene"] = [&d, &e](const std::string& args, std::string& error) {
        auto [name, secondsText] = SplitFirst(args);
        double seconds = 30;
        if (!secondsText.empty() && !ParseSeconds(secondsText, seconds)) {
            error = "wait-scene needs NAME [SECONDS]";
            return false;
        }
        bool ok = d.WaitUntil([&] { return e.sceneName() == name; }, seconds);
        if (!ok) {
            error = "expected scene \"" + name + "\", found \"" + e.sceneName() + "\"";
            return false;
        }
        // The scene's first frame: its objects have started (panels hidden at start are hidden), as a person
        // sees it when it appears.
        d.Frames(1);
        return true;
    };
    commands_["wait-text"] = [&d](const std::string& args, std::string& error) {
        auto [path, text] = SplitFirst(args);
        const std::string expected = Unquote(text);
        std::string found = "no object at " + path;
        bool ok = d.WaitUntil(
            [&] {
                engine::Object* o = d.Resolve(path);
                found = o ? "\"" + Driver::TextOf(*o) + "\"" : "no object at " + path;
                return o && Driver::TextOf(*o) == expected;
            },
            kWaitTextSeconds);
        if (!ok) {
            error = "expected text \"" + expected + "\" within " + std::to_string(int(kWaitTextSeconds)) +
                    " s, found " + found;
        }
        return ok;
    };
    commands_["wait-sprite"] = [&d](const std::string& args, std::string& error) {
        auto [path, rest] = SplitFirst(args);
        auto [sprite, secondsText] = SplitFirst(rest);
        double seconds = 30;
        if (sprite.empty() || (!secondsText.empty() && !ParseSeconds(secondsText, seconds))) {
            error = "wait-sprite needs PATH NAME [SECONDS]";
            return false;
        }
        std::string found = "no object at " + path;
        bool ok = d.WaitUntil(
            [&] {
                engine::Object* o = d.Resolve(path);
                found = o ? "\"" + SpriteOf(*o) + "\"" : "no object at " + path;
                return o && SpriteOf(*o) == sprite;
            },
            seconds);
        if (!ok) {
            error = "expected picture \"" + sprite + "\" on " + path + ", found " + found;
        }
        return ok;
    };
    commands_["save-text"] = [&d](const std::string& args, std::string& error) {
        auto [path, file] = SplitFirst(args);
        engine::Object* o = d.Resolve(path);
        if (!o || file.empty()) {
            error = o ? "save-text needs PATH FILE" : "no object at " + path;
            return false;
        }
        // Written whole, so another process waiting for the file never reads half of it.
        if (!engine::WriteFileAtomically(Unquote(file), Driver::TextOf(*o))) {
            error = "cannot write " + Unquote(file);
            return false;
        }
        return true;
    };
    commands_["wait-file"] = [&d](const std::string& args, std::string& error) {
        auto [file, secondsText] = SplitFirst(args);
        double seconds = 30;
        if (file.empty() || (!secondsText.empty() && !ParseSeconds(secondsText, seconds))) {
            error = "wait-file needs FILE [SECONDS]";
            return false;
        }
        if (!d.WaitUntil([&] { return engine::ReadWholeFile(file).has_value(); }, seconds)) {
            error = "no file " + file + " within " + (secondsText.empty() ? "30" : secondsText) + " s";
            return false;
        }
        return true;
    };
    commands_["type-file"] = [&d](const std::string& args, std::string& error) {
        auto [path, rest] = SplitFirst(args);
        auto [file, secondsText] = SplitFirst(rest);
        double seconds = 30;
        if (file.empty() || (!secondsText.empty() && !ParseSeconds(secondsText, seconds))) {
            error = "type-file needs PATH FILE [SECONDS]";
            return false;
        }
        std::optional<std::string> content;
        d.WaitUntil([&] { return (content = engine::ReadWholeFile(file)).has_value(); }, seconds);
        if (!content) {
            error = "no file " + file + " within " + (secondsText.empty() ? "30" : secondsText) + " s";
            return false;
        }
        return d.Type(path, *content, error);
    };
    commands_["dump"] = [this, &d](const std::string& args, std::string& error) {
        engine::Object* o = d.Resolve(Unquote(args));
        if (!o) {
            error = "no object at " + args;
            return false;
        }
        out_ << Driver::Dump(*o).dump() << '\n';
        return true;
    };
    commands_["screenshot"] = [&d](const std::string& args, std::string& error) {
        return d.Screenshot(Unquote(args), error);
    };
    commands_["realtime"] = [&e](const std::string& args, std::string& error) {
        std::string flag = Trim(args);
        if (flag != "on" && flag != "off") {
            error = "realtime needs on or off";
            return false;
        }
        e.clock().SetRealtimePacing(flag == "on");
        return true;
    };
}

void ScriptRunner::AddCommand(const std::string& name, Command command) {
    // Assignment replaces an entry of the same name, so an added command can take the place of a
    // built-in one.
    commands_[name] = std::move(command);
}

std::vector<std::string> ScriptRunner::CommandNames() {
    return {"load",        "wait",       "frames",       "tap",         "click",         "drag",
            "type",        "key",        "expect-scene", "expect-text", "expect-active", "expect-log",
            "wait-active", "wait-scene", "wait-text",    "wait-sprite", "save-text",     "type-file",
            "wait-file",   "dump",       "screenshot",   "realtime"};
}

bool ScriptRunner::RunLine(const std::string& raw, int lineNumber) {
    std::string line = Trim(raw);
    // Blank and comment lines pass without output. A '#' further along a line is part of the
    // arguments.
    if (line.empty() || line[0] == '#') {
        return true;
    }
    auto [name, args] = SplitFirst(line);
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        out_ << "FAILED line " << lineNumber << ": " << line << ": unknown command \"" << name << "\""
             << std::endl;
        return false;
    }
    std::string error;
    bool ok = false;
    try {
        ok = it->second(args, error);
    } catch (const std::exception& ex) {
        // ok is still false here, because the throw came before the assignment. The exception thus
        // becomes an ordinary failed step and the line is printed with its text.
        error = std::string("unexpected error: ") + ex.what();
    }
    // A scene that lacks what its controllers need fails the script at the step that brought it up.
    if (ok) {
        // Asked only after a success, so a command's own message is not overwritten.
        ok = Driver::NoWiringErrors(error);
    }
    if (!ok) {
        out_ << "FAILED line " << lineNumber << ": " << line << ": " << error << std::endl;
        return false;
    }
    // endl flushes, so the lines of finished steps are already out if a later step hangs or
    // crashes the process.
    out_ << "ok line " << lineNumber << ": " << line << std::endl;
    return true;
}

int ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counted before the line runs and for blank and comment lines too, so the number matches
        // the script in an editor, starting at 1.
        ++number;
        if (!RunLine(line, number)) {
            return 1;
        }
        // Tested after a passed step only, so a failing step still returns 1 even if it made the
        // app quit. The remaining lines are not run, and the result counts as a success.
        if (driver_.engine().quitRequested()) {
            out_ << "the app quit at line " << number << std::endl;
            return 0;
        }
    }
    return 0;
}

}  // namespace harness
