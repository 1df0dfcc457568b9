#pragma once

#include <fstream>
#include <mutex>
#include <string>

#include "platform/room/Log.h"

namespace server::process {

// The server process's log: timestamped lines on stderr and, when asked, appended to a file. Installed as the
// room log's sink while it exists; the backend writes from its own threads, so lines are written one at a
// time.
class ProcessLog {
public:
    ProcessLog() = default;
    ~ProcessLog();
    ProcessLog(const ProcessLog&) = delete;
    ProcessLog& operator=(const ProcessLog&) = delete;

    // level: debug, info, warning or error; false with why when the file cannot be opened.
    bool Open(const std::string& file, const std::string& level, std::string* why);
    // Writes the line whatever the lowest level logged (what the operator asked for, such as the counters).
    void Write(room::LogLevel level, const std::string& text);

private:
    std::mutex mutex_;
    std::ofstream file_;
    bool installed_ = false;
};

}  // namespace server::process
