#include "server/process/ProcessLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace server::process {

namespace {

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    char out[80];
    std::snprintf(out, sizeof out, "%s.%03d", buf, static_cast<int>(ms));
    return out;
}

room::LogLevel LevelNamed(const std::string& name) {
    return name == "debug"     ? room::LogLevel::Debug
           : name == "warning" ? room::LogLevel::Warning
           : name == "error"   ? room::LogLevel::Error
                               : room::LogLevel::Info;
}

}  // namespace

ProcessLog::~ProcessLog() {
    if (installed_)
        room::SetLogSink(nullptr);
}

bool ProcessLog::Open(const std::string& file, const std::string& level, std::string* why) {
    if (!file.empty()) {
        file_.open(file, std::ios::app);
        if (!file_) {
            *why = "cannot open log file " + file;
            return false;
        }
    }
    room::SetLogLevel(LevelNamed(level));
    room::SetLogSink([this](room::LogLevel lineLevel, const std::string& text) { Write(lineLevel, text); });
    installed_ = true;
    return true;
}

void ProcessLog::Write(room::LogLevel level, const std::string& text) {
    const std::string line = Timestamp() + " [" + room::ToString(level) + "] " + text + "\n";
    std::lock_guard lock(mutex_);
    std::cerr << line << std::flush;
    if (file_.is_open())
        file_ << line << std::flush;
}

}  // namespace server::process
