/*
 * Filters, escapes and writes log lines. Log drops a line below g_level, escapes it outside the
 * lock, then hands it to g_sink or stderr under g_mutex, which SetLogSink also takes.
 */
#include "platform/room/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace room {

namespace {

std::mutex g_mutex;
LogSink g_sink;
std::atomic<LogLevel> g_level{LogLevel::Info};

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void SetLogSink(LogSink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void SetLogLevel(LogLevel lowest) {
    g_level = lowest;
}

LogLevel GetLogLevel() {
    return g_level;
}

std::string EscapeControlCharacters(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Through unsigned char, bytes from 0x80 up, as in UTF-8, count as large values and pass
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f && c != '\\') {
            out += c;
        } else if (c == '\\') {
            // Doubled, so that a backslash in the text cannot be mistaken for an escape written
            // here.
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            // Two hex digits, high half first: 0x1b becomes \x1b.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

void Log(LogLevel level, const std::string& text) {
    if (level < g_level)
        return;
    const std::string line = EscapeControlCharacters(text);
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // The sink runs with g_mutex held, so it must not call Log or SetLogSink itself: the mutex
        // is not recursive.
        g_sink(level, line);
    } else {
        std::fprintf(stderr, "[room %s] %s\n", ToString(level), line.c_str());
    }
}

}  // namespace room
