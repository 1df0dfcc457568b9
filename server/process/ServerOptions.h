#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/EnetServer.h"
#include "server/backend/server/BackendOptions.h"
#include "server/nodes/NodeRouter.h"
#include "server/referee/ProductReferees.h"

namespace server::process {

// How the room service spreads over room nodes (see --help).
struct NodeOptions {
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::string> listen;
    std::string role = "all";  // all, front or node
    std::string redis;
    std::string redisPasswordFile;
    std::string secretFile;
    std::string nodeId;
    std::string advertise;
    int heartbeatMs = 1000;
    int expiryMs = 3000;
    std::size_t fillRooms = nodes::NodeRouterSettings{}.fillRooms;
};

// Everything boardgames-server is told, by its flags and its settings file; each field is a long option.
struct ServerOptions {
    EnetServerSettings room;
    NodeOptions nodes;
    backend::BackendOptions backend;
    referee::ProductRefereeSettings referees;
    std::string logFile;
    std::string logLevel = "info";
};

// Reads the command line (and the --config file it names) into `options`. Returns the exit status when the
// process is done: --help and --print-config printed (0), or a bad argument reported (non-zero).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, ServerOptions& options);

}  // namespace server::process
