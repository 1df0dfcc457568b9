#pragma once

#include <cstdint>
#include <string>

namespace server {

// What an operator reads about a running room server.
struct ServerCounters {
    std::uint64_t connections = 0;       // sessions now open
    std::uint64_t connectionsTotal = 0;  // sessions ever opened
    std::uint64_t rooms = 0;             // rooms now open
    std::uint64_t roomsCreated = 0;
    std::uint64_t players = 0;  // places now held in rooms, active or inactive
    std::uint64_t replayLogs = 0;   // inactive places whose missed traffic is kept for their rejoin
    std::uint64_t replayBytes = 0;  // room traffic kept for rejoins, of every place
    std::uint64_t replaysLost = 0;  // rejoins told that what their place missed was not kept
    std::uint64_t messagesIn = 0;
    std::uint64_t messagesOut = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t rejected = 0;         // connections closed for a bad message
    std::uint64_t refusedMessages = 0;  // messages over their client's budget
    std::uint64_t sendFailures = 0;     // messages the transport could not take (their client is closed)
    std::uint64_t fellBehind = 0;       // clients closed because what they had to receive piled up

    // Connections that wait for their turn to be taken in, and the most one pass took in.
    std::uint64_t connectionsWaiting = 0;
    std::uint64_t mostAcceptedInOnePass = 0;

    // Adds another service's counts (the room nodes of one process together).
    void Add(const ServerCounters& other);
    // One line: "rooms=1 rooms_created=3 players=2 ...".
    std::string ToString() const;
};

}  // namespace server
