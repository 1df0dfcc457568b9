#include "server/process/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace server::process {

namespace {

void AddOptions(CLI::App& app, ServerOptions& o, bool& printConfig) {
    app.description(
        "boardgames-server: the real-time room service and the game backend of the board games.\n"
        "Clients connect over UDP (ENet), meet in rooms and exchange events and remote calls; the backend\n"
        "(players, coins, statistics, leaderboards, history, cash-out, configuration, push) answers HTTP.\n"
        "Signals: SIGINT or SIGTERM stop it cleanly; SIGUSR1 logs the counters.");
    app.set_config("--config", "", "Settings file: lines of key = value with the long option names below");
    app.add_option("--chess-clock-seconds", o.referees.chess.clockSeconds, "Each side's time in online chess")
        ->check(CLI::Range(1.0, 86400.0))
        ->capture_default_str();
    app.add_option("--listen", o.room.listen, "Address to listen on, HOST:PORT (port 0: any free one)")
        ->capture_default_str();
    app.add_option("--max-clients", o.room.maxClients, "Most clients connected at once")
        ->check(CLI::Range(1, 4000))
        ->capture_default_str();
    app.add_option("--peer-timeout-ms", o.room.peerTimeoutMs, "A silent client counts as gone after this")
        ->check(CLI::Range(200, 600000))
        ->capture_default_str();
    app.add_option("--max-message-bytes", o.room.service.maxMessageBytes,
                   "Largest message a client may send; a larger one closes its connection")
        ->check(CLI::Range(256, 16 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-room-players", o.room.service.maxRoomPlayers, "Most players in one room")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--max-rooms", o.room.service.maxRooms, "Most rooms open at once")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();
    app.add_option("--max-empty-room-ttl-ms", o.room.service.maxEmptyRoomTtlMs,
                   "Longest time an empty room is kept, whatever its creator asked")
        ->check(CLI::Range(0, 86400000))
        ->capture_default_str();
    app.add_option("--replay-max-messages", o.room.service.replay.maxMessages,
                   "Most messages kept for one inactive place, replayed when it rejoins; a place that misses "
                   "more is told on its rejoin that its replay was lost (0: nothing is kept)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--replay-max-bytes", o.room.service.replay.maxBytes,
                   "Most bytes kept for one inactive place")
        ->check(CLI::Range(1024, 64 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--replay-recent-messages", o.room.service.replay.recentMessages,
                   "Last messages kept for an active place, for when its connection turns out to be dead "
                   "(what the server sent before it noticed is replayed too)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--replay-recent-bytes", o.room.service.replay.recentBytes,
                   "Most bytes of those last messages kept for an active place")
        ->check(CLI::Range(0, 64 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--replay-max-total-bytes", o.room.service.replay.maxTotalBytes,
                   "Most bytes kept for rejoins, all places of the server together")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 40))
        ->capture_default_str();
    app.add_option("--max-player-ttl-ms", o.room.service.maxPlayerTtlMs,
                   "Longest time an inactive player's place is kept, whatever the room asked")
        ->check(CLI::Range(0, 86400000))
        ->capture_default_str();
    app.add_option("--max-message-elements", o.room.service.maxMessageElements,
                   "Most array and map elements in one message, all together; more closes the connection")
        ->check(CLI::Range(16, 1 << 20))
        ->capture_default_str();
    app.add_option("--max-room-property-bytes", o.room.service.maxRoomPropertyBytes,
                   "Largest encoded size of one room's custom properties")
        ->check(CLI::Range(256, 4 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-room-properties", o.room.service.maxRoomProperties,
                   "Most custom properties of one room")
        ->check(CLI::Range(1, 65536))
        ->capture_default_str();
    app.add_option("--max-view-owners", o.room.service.maxViewOwners,
                   "Most views of one room that have an owner other than the level")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--hello-timeout-ms", o.room.service.helloTimeoutMs,
                   "A connection that has not said hello within this time is closed")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--max-rooms-per-client", o.room.service.maxRoomsPerClient,
                   "Most open rooms that one client has created")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--room-creates-per-minute", o.room.service.roomCreatesPerMinute,
                   "Rooms one client may create a minute (a burst may take ten seconds' worth)")
        ->check(CLI::Range(0.1, 1e6))
        ->capture_default_str();
    app.add_option("--max-rooms-per-address", o.room.service.maxRoomsPerAddress,
                   "Most open rooms that the clients of one address have created (players behind one router "
                   "share it)")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--room-creates-per-minute-per-address", o.room.service.roomCreatesPerMinutePerAddress,
                   "Rooms the clients of one address may create a minute")
        ->check(CLI::Range(0.1, 1e6))
        ->capture_default_str();
    app.add_option("--max-handshakes-per-address", o.room.handshakes.perAddress,
                   "Connections being set up at once from one address; more connection attempts are dropped "
                   "until one finishes")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--max-handshakes", o.room.handshakes.total, "Connections being set up at once in all")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--handshake-deadline-ms", o.room.handshakes.deadlineMs,
                   "A connection still being set up after this is dropped")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--handshake-busy-deadline-ms", o.room.handshakes.busyDeadlineMs,
                   "The same, while more than half of --max-handshakes are being set up")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option(
           "--messages-per-second", o.room.service.messagesPerSecond,
           "Messages one client may send a second (a burst may take two seconds' worth); more are refused")
        ->check(CLI::Range(1.0, 1e7))
        ->capture_default_str();
    app.add_option(
           "--bytes-per-second", o.room.service.bytesPerSecond,
           "Bytes one client may send a second (a burst may take two seconds' worth); more are refused")
        ->check(CLI::Range(1024.0, 1e10))
        ->capture_default_str();
    app.add_option("--rate-limit-grace-ms", o.room.service.rateLimitGraceMs,
                   "A client whose messages are refused for longer than this is disconnected")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();
    app.add_option("--max-connections-per-endpoint", o.room.maxConnectionsPerEndpoint,
                   "Most connections from one UDP socket (address and port); 0: no limit")
        ->check(CLI::Range(0, 4000))
        ->capture_default_str();
    app.add_option("--max-connections-per-ip", o.room.maxConnectionsPerIp,
                   "Most connections from one IP address; 0: no limit")
        ->check(CLI::Range(0, 4000))
        ->capture_default_str();
    app.add_option(
           "--max-send-queue-bytes", o.room.maxSendQueueBytes,
           "Most bytes waiting to reach one client; a client that falls further behind is disconnected")
        ->check(CLI::Range(64 * 1024, 1 << 30))
        ->capture_default_str();
    app.add_option(
           "--socket-buffer-bytes", o.room.socketBufferBytes,
           "Receive and send buffer of the server's socket (capped by net.core.rmem_max and wmem_max)")
        ->check(CLI::Range(64 * 1024, 1 << 30))
        ->capture_default_str();
    app.add_option("--accepts-per-second", o.room.acceptsPerSecond,
                   "New connections taken in a second (at most a hundredth of that at once); more wait "
                   "their turn rather than being refused, so a storm of connections cannot starve rooms "
                   "in play; 0: no limit")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--min-pass-interval-us", o.room.minPassIntervalUs,
                   "The loop takes in what arrived at most this often (microseconds), so that one pass "
                   "over the connections carries many messages: less CPU at moderate load for up to that "
                   "much more time through the server; a server busy for half of it never waits; 0: a "
                   "pass as soon as anything arrives")
        ->check(CLI::Range(0, 20000))
        ->capture_default_str();
    app.add_option("--app-id", o.room.service.appIds,
                   "Application id served (repeat for several); none given: any application");
    app.add_option("--log-file", o.logFile, "Also write the log to this file (appended)");
    app.add_option("--log-level", o.logLevel, "Lowest level logged")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
        ->capture_default_str();
    app.add_option(
           "--nodes", o.nodes.threads,
           "Room nodes run as threads of this process, each with its own port: the matchmaker on --listen "
           "sends each room to one of them (0: one service on --listen serves every room itself; default: "
           "the number of cores, at most 4)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    app.add_option(
        "--node-listen", o.nodes.listen,
        "Address of each node thread, HOST:PORT (repeat; port 0: any free one); nodes not named listen "
        "on the host of --listen, any free port");
    app.add_option(
           "--role", o.nodes.role,
           "all: the matchmaker and its node threads; front: the matchmaker alone, its nodes are other "
           "processes; node: one room node on --listen, sent clients by a front (front and node need "
           "--redis and --node-secret-file)")
        ->check(CLI::IsMember({"all", "front", "node"}))
        ->capture_default_str();
    app.add_option(
        "--redis", o.nodes.redis,
        "HOST:PORT of the Redis server that holds the directory of rooms and nodes shared by processes "
        "(empty: the directory is in this process)");
    app.add_option("--redis-password-file", o.nodes.redisPasswordFile,
                   "File holding the password of the Redis server of --redis (none: it asks for none)");
    app.add_option(
        "--node-secret-file", o.nodes.secretFile,
        "File holding the secret (16 bytes or more) that the matchmaker signs its tickets to the nodes "
        "with; the same file for every process of one service (threads of one process make their own)");
    app.add_option("--node-id", o.nodes.nodeId,
                   "With --role node: this node's name in the directory (default: host-pid)");
    app.add_option(
        "--advertise", o.nodes.advertise,
        "With --role node: the HOST:PORT clients are sent to (default: the bound --listen address)");
    app.add_option("--node-heartbeat-ms", o.nodes.heartbeatMs,
                   "How often each node says in the directory that it lives")
        ->check(CLI::Range(50, 60000))
        ->capture_default_str();
    app.add_option("--node-expiry-ms", o.nodes.expiryMs,
                   "A node not heard of this long is dead: no client is sent there and its rooms are dropped")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--node-fill-rooms", o.nodes.fillRooms,
                   "A node takes new rooms until it holds this many, or half its --max-clients in "
                   "connections, then the next node is used (every node there: the least-loaded one); "
                   "load gathered on few nodes costs less CPU, as each pass over a node's connections "
                   "then carries more; 0: each room to the least-loaded node")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    backend::AddBackendOptions(app, o.backend);
    app.add_flag("--print-config", printConfig,
                 "Print a settings file with every setting at its value (defaults unless changed) and what "
                 "it means, then exit")
        ->configurable(false);
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, ServerOptions& options) {
    CLI::App app;
    bool printConfig = false;
    AddOptions(app, options, printConfig);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // A settings file written by --print-config lists app-id with no value: that means any application.
    std::erase(options.room.service.appIds, std::string());
    std::erase(options.nodes.listen, std::string());
    if (printConfig) {
        std::cout << "# boardgames-server settings: pass this file with --config FILE.\n"
                  << app.config_to_str(true, true);
        return 0;
    }
    return std::nullopt;
}

}  // namespace server::process
