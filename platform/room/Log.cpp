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

void Log(LogLevel level, const std::string& text) {
    if (level < g_level)
        return;
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, text);
    } else {
        std::fprintf(stderr, "[room %s] %s\n", ToString(level), text.c_str());
    }
}

}  // namespace room
