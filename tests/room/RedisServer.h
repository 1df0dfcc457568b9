/*
 * Runs a redis-server process on a free loopback port for as long as the object lives. The
 * constructor waits for the server to report that it accepts connections, so a test checks Ready()
 * before it uses Address(), and prints Output() when the start failed.
 */
#pragma once

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"

namespace roomtest {

// A Redis server of the test's own: no persistence, loopback only, killed by pid.
class RedisServer {
public:
    // more: further settings of the server, such as {"--requirepass", "..."}.
    explicit RedisServer(const std::vector<std::string>& more = {})
        : port_(testsupport::FreeLoopbackPort(testsupport::Transport::Tcp)) {
        testsupport::RunOptions options;
        options.mergeOutput = true;
        std::vector<std::string> args = {
            "--save", "", "--appendonly", "no", "--port", std::to_string(port_), "--bind", "127.0.0.1"};
        args.insert(args.end(), more.begin(), more.end());
        process_ = std::make_unique<testsupport::ChildProcess>(Binary(), args, options);
        // After ten seconds without this log line ready_ stays false.
        ready_ = process_->WaitForOutput("Ready to accept connections", std::chrono::seconds(10));
    }
    // Static, so a test can ask for the binary before starting anything; an empty result means
    // neither path holds an executable.
    static std::string Binary() {
        for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"}) {
            if (access(path, X_OK) == 0)
                return path;
        }
        return "";
    }
    bool Ready() const { return ready_; }
    std::string Output() const { return process_->Output(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::uint16_t port_;
    std::unique_ptr<testsupport::ChildProcess> process_;
    bool ready_ = false;
};

}  // namespace roomtest
