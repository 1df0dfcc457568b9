// boardgames-server: the real-time room service and the game backend.
#include <csignal>
#include <iostream>

#include "server/process/ProcessLog.h"
#include "server/process/ServerOptions.h"
#include "server/process/ServerProcess.h"

namespace {

// The process the signals are for; its Stop and RequestCounters only set flags.
server::process::ServerProcess* g_process = nullptr;

void OnStopSignal(int) {
    g_process->Stop();
}
void OnCountersSignal(int) {
    g_process->RequestCounters();
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    server::process::ServerOptions options;
    if (const std::optional<int> exit = server::process::ParseCommandLine(argc, argv, options))
        return *exit;
    server::process::ProcessLog log;
    std::string why;
    if (!log.Open(options.logFile, options.logLevel, &why)) {
        std::cerr << "boardgames-server: " << why << "\n";
        return 1;
    }
    server::process::ServerProcess process(
        options, [&log](const std::string& line) { log.Write(room::LogLevel::Info, line); });
    g_process = &process;
    Handle(SIGINT, OnStopSignal);
    Handle(SIGTERM, OnStopSignal);
    Handle(SIGUSR1, OnCountersSignal);
    if (!process.Start(&why)) {
        room::LogError(why);
        return 1;
    }
    process.Run();
    return 0;
}
