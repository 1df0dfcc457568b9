#pragma once

#include <regex>

#include "tests/backend/ServerProcess.h"
#include "tests/support/ChildProcess.h"

namespace backendtest {

// A headless client running a script; killed by pid when it goes if still running.
class ClientProcess {
public:
    ClientProcess(const std::string& dataDir, const std::string& script)
        : process_(testsupport::BuiltBinary("boardgames"),
                   {"--headless", "--data-dir", dataDir, "--script", WriteScript(dataDir, script)},
                   Merged()) {}
    // The exit code, or -1 when it did not end within the time.
    int Wait(int seconds = 60) { return process_.WaitExit(std::chrono::seconds(seconds)); }
    std::string Output() const { return process_.Output(); }

private:
    static std::string WriteScript(const std::string& dataDir, const std::string& script) {
        const std::string file = dataDir + "/run-" + std::to_string(runs_++) + ".script";
        std::ofstream(file) << script;
        return file;
    }
    static testsupport::RunOptions Merged() {
        testsupport::RunOptions options;
        options.mergeOutput = true;
        return options;
    }

    testsupport::ChildProcess process_;
    static inline int runs_ = 0;
};

// The player id the client logged in as, from its start-up line.
inline std::string PlayerOf(const std::string& output) {
    std::smatch m;
    return std::regex_search(output, m, std::regex("Profile ([0-9a-f]{16}) ")) ? m[1].str() : "";
}

// A fresh data directory for a client of the backend at `url`, with these extra settings.
inline std::string ClientDataDir(const std::string& dir, const std::string& name, const std::string& url,
                                 json settings = json::object()) {
    const std::string data = dir + "/" + name;
    std::filesystem::create_directories(data);
    settings["backend"] = {{"url", url}};
    std::ofstream(data + "/settings.json") << settings.dump();
    return data;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace backendtest
