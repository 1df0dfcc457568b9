// boardgames-server: the real-time room service.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/room/Log.h"
#include "server/Room.h"
#include "server/EnetServer.h"
#include "server/backend/BackendOptions.h"
#include "server/nodes/InProcessDirectory.h"
#include "server/nodes/NodeRouter.h"
#include "server/nodes/NodeThread.h"
#include "server/nodes/RedisDirectory.h"
#include "server/nodes/RoomListing.h"
#include "server/referee/ProductReferees.h"

namespace {

// Set by the signal handlers and polled by the loop in main. The handlers do nothing more, since
// logging or stopping takes locks and memory that a signal handler must not touch.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_printCounters{false};

void OnStopSignal(int) {
    g_stop = true;
}
void OnCountersSignal(int) {
    g_printCounters = true;
}

// Seconds and milliseconds both come from the one reading in now, so they cannot disagree at the
// edge of a second; an epoch time of 1234567 ms gives the part .567. localtime_r fills the
// caller's tm instead of a buffer shared between threads.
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

// How the room service spreads over room nodes (see --help).
struct NodeOptions {
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1, and 16
    // cores give 4.
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::string> listen;
    std::string role = "all";
    std::string redis;
    std::string redisPasswordFile;
    std::string secretFile;
    std::string nodeId;
    std::string advertise;
    // With these defaults a node is given up only after three heartbeat periods without a sign of
    // life, so one late heartbeat does not cost it its rooms. The two have separate options; keep
    // the expiry well above the heartbeat.
    int heartbeatMs = 1000;
    int expiryMs = 3000;
    std::size_t fillRooms = server::nodes::NodeRouterSettings{}.fillRooms;
};

// A secret from its file (what: its name in messages), without the line end: never built in and never
// logged; false with why when there is none of at least minBytes.
bool ReadSecretFile(const std::string& path, const std::string& what, std::size_t minBytes,
                    std::string* secret, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot read the " + what + " file " + path;
        return false;
    }
    secret->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Removes all trailing white space, not just one line end, so a secret that ends in a space
    // loses it. The cast keeps isspace defined for bytes above 127.
    while (!secret->empty() && std::isspace(static_cast<unsigned char>(secret->back())))
        secret->pop_back();
    // Measured after the trim: with minBytes 16, a file of 15 characters and a newline is refused.
    // The message gives the path and the limit, not the content.
    if (secret->size() < minBytes) {
        *why = "the " + what + " in " + path + " is shorter than " + std::to_string(minBytes) + " bytes";
        return false;
    }
    // Access by group or others brings a warning only; the secret is still used.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        room::LogWarning("the " + what + " file " + path + " may be read by others than its owner");
    return true;
}

std::string HostOf(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

// The process id keeps apart several nodes on one host, and it usually changes at a restart, so a
// node that needs a lasting name has to be given --node-id. The last byte of the zeroed buffer is
// held back so that a cut host name still ends in a zero.
std::string DefaultNodeId() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + "-" + std::to_string(getpid());
}

}  // namespace

int main(int argc, char** argv) {
    server::EnetServerSettings settings;
    std::string logFile;
    std::string logLevel = "info";
    backend::BackendOptions backendOptions;

    CLI::App app{
        "boardgames-server: the real-time room service and the game backend of the board games.\n"
        "Clients connect over UDP (ENet), meet in rooms and exchange events and remote calls; the backend\n"
        "(players, coins, statistics, leaderboards, history, cash-out, configuration, push) answers HTTP.\n"
        "Signals: SIGINT or SIGTERM stop it cleanly; SIGUSR1 logs the counters."};
    app.set_config("--config", "", "Settings file: lines of key = value with the long option names below");
    server::referee::ProductRefereeSettings referees;
    app.add_option("--chess-clock-seconds", referees.chess.clockSeconds, "Each side's time in online chess")
        ->check(CLI::Range(1.0, 86400.0));
    app.add_option("--listen", settings.listen, "Address to listen on, HOST:PORT (port 0: any free one)")
        ->capture_default_str();
    app.add_option("--max-clients", settings.maxClients, "Most clients connected at once")
        ->check(CLI::Range(1, 4000))
        ->capture_default_str();
    app.add_option("--peer-timeout-ms", settings.peerTimeoutMs, "A silent client counts as gone after this")
        ->check(CLI::Range(200, 600000))
        ->capture_default_str();
    app.add_option("--max-message-bytes", settings.service.maxMessageBytes,
                   "Largest message a client may send; a larger one closes its connection")
        ->check(CLI::Range(256, 16 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-room-players", settings.service.maxRoomPlayers, "Most players in one room")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--max-rooms", settings.service.maxRooms, "Most rooms open at once")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();
    app.add_option("--max-empty-room-ttl-ms", settings.service.maxEmptyRoomTtlMs,
                   "Longest time an empty room is kept, whatever its creator asked")
        ->check(CLI::Range(0, 86400000))
        ->capture_default_str();
    app.add_option("--replay-max-messages", settings.service.replay.maxMessages,
                   "Most messages kept for one inactive place, replayed when it rejoins; a place that misses "
                   "more is told on its rejoin that its replay was lost (0: nothing is kept)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--replay-max-bytes", settings.service.replay.maxBytes,
                   "Most bytes kept for one inactive place")
        ->check(CLI::Range(1024, 64 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--replay-recent-messages", settings.service.replay.recentMessages,
                   "Last messages kept for an active place, for when its connection turns out to be dead "
                   "(what the server sent before it noticed is replayed too)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--replay-recent-bytes", settings.service.replay.recentBytes,
                   "Most bytes of those last messages kept for an active place")
        ->check(CLI::Range(0, 64 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--replay-max-total-bytes", settings.service.replay.maxTotalBytes,
                   "Most bytes kept for rejoins, all places of the server together")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 40))
        ->capture_default_str();
    app.add_option("--max-player-ttl-ms", settings.service.maxPlayerTtlMs,
                   "Longest time an inactive player's place is kept, whatever the room asked")
        ->check(CLI::Range(0, 86400000))
        ->capture_default_str();
    app.add_option("--max-message-elements", settings.service.maxMessageElements,
                   "Most array and map elements in one message, all together; more closes the connection")
        ->check(CLI::Range(16, 1 << 20))
        ->capture_default_str();
    app.add_option("--max-room-property-bytes", settings.service.maxRoomPropertyBytes,
                   "Largest encoded size of one room's custom properties")
        ->check(CLI::Range(256, 4 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-room-properties", settings.service.maxRoomProperties,
                   "Most custom properties of one room")
        ->check(CLI::Range(1, 65536))
        ->capture_default_str();
    app.add_option("--max-view-owners", settings.service.maxViewOwners,
                   "Most views of one room that have an owner other than the level")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--hello-timeout-ms", settings.service.helloTimeoutMs,
                   "A connection that has not said hello within this time is closed")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--max-rooms-per-client", settings.service.maxRoomsPerClient,
                   "Most open rooms that one client has created")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--room-creates-per-minute", settings.service.roomCreatesPerMinute,
                   "Rooms one client may create a minute (a burst may take ten seconds' worth)")
        ->check(CLI::Range(0.1, 1e6))
        ->capture_default_str();
    app.add_option(
           "--messages-per-second", settings.service.messagesPerSecond,
           "Messages one client may send a second (a burst may take two seconds' worth); more are refused")
        ->check(CLI::Range(1.0, 1e7))
        ->capture_default_str();
    app.add_option(
           "--bytes-per-second", settings.service.bytesPerSecond,
           "Bytes one client may send a second (a burst may take two seconds' worth); more are refused")
        ->check(CLI::Range(1024.0, 1e10))
        ->capture_default_str();
    app.add_option("--rate-limit-grace-ms", settings.service.rateLimitGraceMs,
                   "A client whose messages are refused for longer than this is disconnected")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();
    app.add_option("--max-connections-per-endpoint", settings.maxConnectionsPerEndpoint,
                   "Most connections from one UDP socket (address and port); 0: no limit")
        ->check(CLI::Range(0, 4000))
        ->capture_default_str();
    app.add_option("--max-connections-per-ip", settings.maxConnectionsPerIp,
                   "Most connections from one IP address; 0: no limit")
        ->check(CLI::Range(0, 4000))
        ->capture_default_str();
    app.add_option(
           "--max-send-queue-bytes", settings.maxSendQueueBytes,
           "Most bytes waiting to reach one client; a client that falls further behind is disconnected")
        ->check(CLI::Range(64 * 1024, 1 << 30))
        ->capture_default_str();
    app.add_option(
           "--socket-buffer-bytes", settings.socketBufferBytes,
           "Receive and send buffer of the server's socket (capped by net.core.rmem_max and wmem_max)")
        ->check(CLI::Range(64 * 1024, 1 << 30))
        ->capture_default_str();
    app.add_option("--accepts-per-second", settings.acceptsPerSecond,
                   "New connections taken in a second (at most a hundredth of that at once); more wait "
                   "their turn rather than being refused, so a storm of connections cannot starve rooms "
                   "in play; 0: no limit")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--min-pass-interval-us", settings.minPassIntervalUs,
                   "The loop takes in what arrived at most this often (microseconds), so that one pass "
                   "over the connections carries many messages: less CPU at moderate load for up to that "
                   "much more time through the server; a server busy for half of it never waits; 0: a "
                   "pass as soon as anything arrives")
        ->check(CLI::Range(0, 20000))
        ->capture_default_str();
    app.add_option("--app-id", settings.service.appIds,
                   "Application id served (repeat for several); none given: any application");
    app.add_option("--log-file", logFile, "Also write the log to this file (appended)");
    app.add_option("--log-level", logLevel, "Lowest level logged")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
        ->capture_default_str();
    NodeOptions nodes;
    app.add_option(
           "--nodes", nodes.threads,
           "Room nodes run as threads of this process, each with its own port: the matchmaker on --listen "
           "sends each room to one of them (0: one service on --listen serves every room itself; default: "
           "the "
           "number of cores, at most 4)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    app.add_option(
        "--node-listen", nodes.listen,
        "Address of each node thread, HOST:PORT (repeat; port 0: any free one); nodes not named listen "
        "on the host of --listen, any free port");
    app.add_option(
           "--role", nodes.role,
           "all: the matchmaker and its node threads; front: the matchmaker alone, its nodes are other "
           "processes; node: one room node on --listen, sent clients by a front (front and node need "
           "--redis and --node-secret-file)")
        ->check(CLI::IsMember({"all", "front", "node"}))
        ->capture_default_str();
    app.add_option(
        "--redis", nodes.redis,
        "HOST:PORT of the Redis server that holds the directory of rooms and nodes shared by processes "
        "(empty: the directory is in this process)");
    app.add_option("--redis-password-file", nodes.redisPasswordFile,
                   "File holding the password of the Redis server of --redis (none: it asks for none)");
    app.add_option(
        "--node-secret-file", nodes.secretFile,
        "File holding the secret (16 bytes or more) that the matchmaker signs its tickets to the nodes "
        "with; the same file for every process of one service (threads of one process make their own)");
    app.add_option("--node-id", nodes.nodeId,
                   "With --role node: this node's name in the directory (default: host-pid)");
    app.add_option(
        "--advertise", nodes.advertise,
        "With --role node: the HOST:PORT clients are sent to (default: the bound --listen address)");
    app.add_option("--node-heartbeat-ms", nodes.heartbeatMs,
                   "How often each node says in the directory that it lives")
        ->check(CLI::Range(50, 60000))
        ->capture_default_str();
    app.add_option("--node-expiry-ms", nodes.expiryMs,
                   "A node not heard of this long is dead: no client is sent there and its rooms are dropped")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--node-fill-rooms", nodes.fillRooms,
                   "A node takes new rooms until it holds this many, or half its --max-clients in "
                   "connections, then the next node is used (every node there: the least-loaded one); "
                   "load gathered on few nodes costs less CPU, as each pass over a node's connections "
                   "then carries more; 0: each room to the least-loaded node")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    backend::AddBackendOptions(app, backendOptions);
    bool printConfig = false;
    app.add_flag("--print-config", printConfig,
                 "Print a settings file with every setting at its value (defaults unless changed) and what "
                 "it means, then exit")
        ->configurable(false);
    CLI11_PARSE(app, argc, argv);
    // A settings file written by --print-config lists app-id with no value: that means any application.
    std::erase(settings.service.appIds, std::string());
    std::erase(nodes.listen, std::string());
    if (printConfig) {
        std::cout << "# boardgames-server settings: pass this file with --config FILE.\n"
                  << app.config_to_str(true, true);
        return 0;
    }

    std::ofstream logStream;
    if (!logFile.empty()) {
        logStream.open(logFile, std::ios::app);
        if (!logStream) {
            std::cerr << "boardgames-server: cannot open log file " << logFile << "\n";
            return 1;
        }
    }
    room::SetLogLevel(logLevel == "debug"     ? room::LogLevel::Debug
                      : logLevel == "warning" ? room::LogLevel::Warning
                      : logLevel == "error"   ? room::LogLevel::Error
                                              : room::LogLevel::Info);
    std::mutex logMutex;  // the backend logs from its own threads
    auto write = [&logStream, &logMutex](room::LogLevel level, const std::string& text) {
        std::lock_guard lock(logMutex);
        const std::string line = Timestamp() + " [" + room::ToString(level) + "] " + text + "\n";
        std::cerr << line << std::flush;
        if (logStream.is_open())
            logStream << line << std::flush;
    };
    room::SetLogSink(write);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    struct sigaction counters {};
    counters.sa_handler = OnCountersSignal;
    sigemptyset(&counters.sa_mask);
    sigaction(SIGUSR1, &counters, nullptr);

    // Processes share the directory in Redis and a secret from a file; threads of one process their own.
    const bool split = nodes.role != "all" || nodes.threads > 0;
    std::string nodeSecret;
    std::string redisPassword;
    if (nodes.role != "all" || !nodes.redis.empty()) {
        std::string why;
        if (nodes.redis.empty()) {
            room::LogError("--role " + nodes.role + " needs --redis HOST:PORT, the directory it shares");
            return 1;
        }
        if (nodes.role == "all" && nodes.threads == 0) {
            room::LogError("--redis needs room nodes: --nodes 1 or more, or --role front or node");
            return 1;
        }
        if (nodes.secretFile.empty()) {
            room::LogError("room nodes in separate processes need --node-secret-file FILE");
            return 1;
        }
        if (!ReadSecretFile(nodes.secretFile, "node secret", 16, &nodeSecret, &why)) {
            room::LogError(why);
            return 1;
        }
        if (!nodes.redisPasswordFile.empty() &&
            !ReadSecretFile(nodes.redisPasswordFile, "Redis password", 1, &redisPassword, &why)) {
            room::LogError(why);
            return 1;
        }
        server::nodes::RedisDirectory probe(nodes.redis, redisPassword);
        if (!probe.Check(&why)) {
            room::LogError("room directory: " + why);
            return 1;
        }
    } else if (split) {
        nodeSecret = server::nodes::TicketSigner::RandomSecret();
    }
    auto shared = std::make_shared<server::nodes::InProcessDirectory>();
    auto directory = [&]() -> std::shared_ptr<server::nodes::Directory> {
        if (nodes.redis.empty())
            return shared;
        return std::make_shared<server::nodes::RedisDirectory>(nodes.redis, redisPassword);
    };
    server::nodes::NodeRouterSettings routing;
    routing.heartbeatMs = nodes.heartbeatMs;
    routing.nodeExpiryMs = nodes.expiryMs;
    routing.fillRooms = nodes.fillRooms;
    routing.clientCapacity = settings.maxClients;
    std::shared_ptr<server::nodes::NodeRouter> ownRouter;  // this process's service on --listen
    if (split) {
        server::nodes::NodeRouterSettings own = routing;
        if (nodes.role == "node") {
            own.nodeId = nodes.nodeId.empty() ? DefaultNodeId() : nodes.nodeId;
        } else {
            own.takesHellosWithoutTicket = true;
        }
        ownRouter = std::make_shared<server::nodes::NodeRouter>(own, directory(),
                                                                server::nodes::TicketSigner(nodeSecret));
    }

    // A node alone leaves the backend to the front; a hello with no ticket never reaches its rooms.
    if (nodes.role == "node")
        backendOptions.http = "none";
    backend::RunningBackend game(backendOptions, [](const std::string& line) { room::LogInfo("backend: " + line); });
    std::string error;
    if (!game.Start(error)) {
        room::LogError(error);
        return 1;
    }
    if (game.running()) {
        // Room players are who their backend session says, not who their hello claims.
        settings.service.playerForToken = [&game](const std::string& token) { return game.PlayerForToken(token); };
    }
    std::vector<std::unique_ptr<server::nodes::NodeThread>> nodeThreads;
    settings.service.referees = server::referee::ProductReferees(referees);  // node threads copy it
    settings.service.router = ownRouter;
    server::EnetServer server(settings);
    auto allCounters = [&] {
        server::ServerCounters c = server.Counters();
        for (const auto& node : nodeThreads)
            c.Add(node->Counters());
        return c;
    };
    // Counters are written whatever the log level: the operator asked for them. The server
    // logs from this thread only, so writing past the log here does not interleave.
    auto writeCounters = [&] { write(room::LogLevel::Info, "counters: " + allCounters().ToString()); };
    if (!server.Start(&error)) {
        room::LogError(error);
        return 1;
    }
    // The node threads announce themselves before the matchmaker's loop takes its first client.
    if (nodes.role == "all" && nodes.threads > 0) {
        const std::string baseId = nodes.redis.empty() ? std::string("node") : DefaultNodeId();
        for (int i = 0; i < nodes.threads; ++i) {
            server::EnetServerSettings node = settings;
            node.listen = static_cast<std::size_t>(i) < nodes.listen.size() ? nodes.listen[i]
                                                                            : HostOf(settings.listen) + ":0";
            // The matchmaker checked every client's session; a node takes its word, the ticket.
            node.service.playerForToken = nullptr;
            server::nodes::NodeRouterSettings own = routing;
            own.nodeId = baseId + "-" + std::to_string(i + 1);
            auto thread = std::make_unique<server::nodes::NodeThread>(
                node, std::make_shared<server::nodes::NodeRouter>(own, directory(),
                                                                  server::nodes::TicketSigner(nodeSecret)));
            if (!thread->Start("", &error)) {
                room::LogError(error);
                return 1;
            }
            nodeThreads.push_back(std::move(thread));
        }
    }
    if (nodes.role == "node") {
        ownRouter->SetAddress(nodes.advertise.empty()
                                  ? server::nodes::AdvertisedAddress(server.Host(), server.Port())
                                  : nodes.advertise);
        try {
            ownRouter->Announce(0, 0);
        } catch (const server::nodes::DirectoryError& e) {
            room::LogError(std::string("room directory: ") + e.what());
            return 1;
        }
        room::LogInfo("room node " + ownRouter->Settings().nodeId + " serves at " +
                      ownRouter->Settings().address);
    }
    // The operator's page is read on the backend's threads. This thread alone touches the room service:
    // every half second it leaves a copy of the counters (and, serving every room itself, of a page of
    // its rooms). Rooms on nodes are read from the directory there and then, through a connection of
    // the page's own, so that a slow directory never holds up the rooms served here.
    std::mutex statusMutex;
    server::ServerCounters statusCounters;
    server::nodes::RoomListing heldRooms;
    auto takeStatus = [&] {
        const server::ServerCounters c = allCounters();
        server::nodes::RoomListing held;
        if (!split)
            held =
                server::nodes::ListHeldRooms(server.Service().Rooms(), c, server::nodes::kOperatorRoomPage);
        std::lock_guard lock(statusMutex);
        statusCounters = c;
        heldRooms = std::move(held);
    };
    std::mutex listingMutex;
    const std::shared_ptr<server::nodes::Directory> listingDirectory = split ? directory() : nullptr;
    auto status = [&] {
        server::ServerCounters c;
        server::nodes::RoomListing listing;
        {
            std::lock_guard lock(statusMutex);
            c = statusCounters;
            listing = heldRooms;
        }
        if (listingDirectory) {
            std::lock_guard lock(listingMutex);
            try {
                listing = listingDirectory->ListRooms(server::nodes::kOperatorRoomPage);
            } catch (const server::nodes::DirectoryError& e) {
                return server::nodes::OperatorRoomStatus(c, nullptr,
                                                         std::string("room directory: ") + e.what());
            }
        }
        return server::nodes::OperatorRoomStatus(c, &listing);
    };
    takeStatus();
    if (game.service())
        game.service()->SetStatusSource(status);
    auto lastStatus = std::chrono::steady_clock::now();
    while (!g_stop.load()) {
        server.RunOnce(20);
        if (std::chrono::steady_clock::now() - lastStatus > std::chrono::milliseconds(500)) {
            takeStatus();
            lastStatus = std::chrono::steady_clock::now();
        }
        if (g_printCounters.exchange(false))
            writeCounters();
    }
    room::LogInfo("stopping");
    if (game.service()) {
        game.service()->SetStatusSource({});
    }
    game.Stop();
    for (auto& node : nodeThreads)
        node->Stop();
    if (nodes.role == "node")
        ownRouter->Withdraw();
    server.Shutdown();
    writeCounters();
    room::SetLogSink(nullptr);
    return 0;
}
