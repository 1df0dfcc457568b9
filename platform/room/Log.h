#pragma once

#include <functional>
#include <string>

namespace room {

enum class LogLevel { Debug, Info, Warning, Error };

// Where the room service's client and server write their log lines. The default sink writes
// Info and above to stderr; the app points it at the engine's log, the server at its own.
// Safe to call from any thread.
using LogSink = std::function<void(LogLevel level, const std::string& text)>;

void SetLogSink(LogSink sink);  // an empty sink restores the default
void SetLogLevel(LogLevel lowest);
LogLevel GetLogLevel();
// Control characters in the text (a newline in a user id, say) are written escaped, so that one
// call is always one line and no value can forge a line of its own.
void Log(LogLevel level, const std::string& text);
std::string EscapeControlCharacters(const std::string& text);
const char* ToString(LogLevel level);

inline void LogDebug(const std::string& text) {
    Log(LogLevel::Debug, text);
}
inline void LogInfo(const std::string& text) {
    Log(LogLevel::Info, text);
}
inline void LogWarning(const std::string& text) {
    Log(LogLevel::Warning, text);
}
inline void LogError(const std::string& text) {
    Log(LogLevel::Error, text);
}

}  // namespace room
