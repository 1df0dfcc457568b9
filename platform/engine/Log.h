#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The log: every line goes to stderr and, once a file is set, to that file. Lines are also kept in memory so
// scripts and tests can check what was written.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    static void SetFile(const std::string& path);
    static void SetEcho(bool toStderr);
    static const std::vector<std::string>& Lines();
    static bool Contains(std::string_view text);
    static void ClearMemory();
};

}  // namespace engine
