#pragma once

#include <regex>

#include "tests/backend/ServerProcess.h"

namespace backendtest {

// A headless client running a script; its output goes to a file.
class ClientProcess {
public:
    ClientProcess(const std::string& dataDir, const std::string& script) {
        const std::string scriptFile = dataDir + "/run-" + std::to_string(runs_++) + ".script";
        std::ofstream(scriptFile) << script;
        output = scriptFile + ".out";
        std::vector<std::string> args = {std::string(BG_BIN_DIR) + "/boardgames",
                                         "--headless",
                                         "--data-dir",
                                         dataDir,
                                         "--script",
                                         scriptFile};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ClientProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, or -1 when it did not end within the time (it is then killed).
    int Wait(int seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string Output() const {
        std::ifstream in(output);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string output;

private:
    pid_t pid_ = -1;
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
