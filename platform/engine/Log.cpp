/*
 * Writes each log line to stderr, to an optional file and to a bounded list in memory. The public
 * methods share one LogState, and the three levels differ only in the prefix they pass to Write.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace engine {
namespace {

struct LogState {
    std::vector<std::string> lines;
    std::unique_ptr<std::ofstream> file;
    bool echo = true;
};

// Built on first use, so logging also works from static initialisers in other source files.
LogState& State() {
    static LogState state;
    return state;
}

void Write(std::string_view prefix, std::string_view text) {
    LogState& s = State();
    std::string line = std::string(prefix) + std::string(text);
    if (s.echo) {
        std::cerr << line << '\n';
    }
    if (s.file && *s.file) {
        *s.file << line << '\n';
        // Flushed line by line, so what was logged is already handed to the system if the process
        // dies.
        s.file->flush();
    }
    // Memory holds the text exactly as the system wrote it, without the level prefix.
    s.lines.emplace_back(text);
    // The oldest half goes at once rather than one line per call: at 100001 lines, 50001 remain.
    // Positions in Lines() shift when this happens.
    if (s.lines.size() > 100000) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + 50000);
    }
}

}  // namespace

void Log::Info(std::string_view text) {
    Write("", text);
}
void Log::Warning(std::string_view text) {
    Write("warning: ", text);
}
void Log::Error(std::string_view text) {
    Write("error: ", text);
}

void Log::SetFile(const std::string& path) {
    // Opens for appending. On failure the previous file, if there was one, stays in use.
    auto file = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*file) {
        Write("error: ", "cannot open log file " + path);
        return;
    }
    State().file = std::move(file);
}

void Log::SetEcho(bool toStderr) {
    State().echo = toStderr;
}
const std::vector<std::string>& Log::Lines() {
    return State().lines;
}

// Searches only the lines still in memory, which carry no level prefix.
bool Log::Contains(std::string_view text) {
    for (const std::string& line : State().lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Log::ClearMemory() {
    State().lines.clear();
}

}  // namespace engine
