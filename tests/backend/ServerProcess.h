#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"

namespace backendtest {

inline int FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// A temporary directory of the test's own, with the operator's key file in it.
inline std::string TestDir(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bg-backend-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "operator.key") << kOperatorKey << "\n";
    return dir.string();
}

// The boardgames-server binary with its backend on a free HTTP port; killed (SIGKILL) by the destructor if
// still running.
class BackendProcess {
public:
    BackendProcess(const std::string& database, const std::string& dir, std::vector<std::string> extra = {}) {
        port = FreeTcpPort();
        std::vector<std::string> args = {"--http",
                                         "127.0.0.1:" + std::to_string(port),
                                         "--database",
                                         database,
                                         "--operator-key-file",
                                         dir + "/operator.key"};
        if (std::find(extra.begin(), extra.end(), "--listen") == extra.end()) {
            extra.insert(extra.end(), {"--listen", "127.0.0.1:0"});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        Spawn(args, dir);
    }
    // Exactly these arguments; `httpPort` is where they put the backend.
    BackendProcess(std::vector<std::string> args, int httpPort, const std::string& dir) {
        port = httpPort;
        Spawn(args, dir);
    }
    ~BackendProcess() { Kill(SIGKILL); }

    // True once the backend answers HTTP (within `seconds`).
    bool WaitReady(double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until && pid > 0) {
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(0, 200000);
            if (auto r = c.Get("/config")) {
                return r->status == 401;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit status, or -1 when it did not exit within `seconds` (it is then killed).
    int WaitExit(int seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Kill(SIGKILL);
        return -1;
    }

    void Kill(int signal) {
        if (pid > 0) {
            kill(pid, signal);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    std::string Log() const {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    pid_t pid = -1;
    int port = 0;
    std::string log;

private:
    void Spawn(std::vector<std::string> args, const std::string& dir) {
        log = dir + "/server-" + std::to_string(port) + ".log";
        args.insert(args.begin(), std::string(BG_BIN_DIR) + "/boardgames-server");
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace backendtest
