#pragma once

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/backend/BackendFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace backendtest {

inline int FreeTcpPort() {
    return testsupport::FreeLoopbackPort(testsupport::Transport::Tcp);
}

inline int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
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
    const auto dir = testsupport::ProcessTempDir() / ("bg-backend-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "operator.key") << kOperatorKey << "\n";
    return dir.string();
}

// The boardgames-server binary with its backend on a free HTTP port; killed by pid when it goes if still
// running.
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
        Spawn(args);
    }
    // Exactly these arguments; `httpPort` is where they put the backend.
    BackendProcess(const std::vector<std::string>& args, int httpPort) {
        port = httpPort;
        Spawn(args);
    }

    // True once the backend answers HTTP (within `seconds`).
    bool WaitReady(double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until && !process_->Exited()) {
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(0, 200000);
            if (auto r = c.Get("/config")) {
                return r->status == 401;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit status, or -1 when it did not exit within `seconds` (it is then killed) or a signal ended it.
    int WaitExit(int seconds = 10) {
        const int status = process_->WaitExit(std::chrono::seconds(seconds));
        if (status < 0) {
            process_->Kill();
        }
        return status < 0 || process_->termSignal() != 0 ? -1 : status;
    }

    void Kill(int signal) {
        process_->Signal(signal);
        process_->WaitExit();
    }

    std::string Log() const { return process_->Output(); }

    int port = 0;

private:
    void Spawn(const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.mergeOutput = true;
        process_ = std::make_unique<testsupport::ChildProcess>(testsupport::BuiltBinary("boardgames-server"),
                                                               args, options);
    }

    std::unique_ptr<testsupport::ChildProcess> process_;  // killed by pid when it goes
};

}  // namespace backendtest
