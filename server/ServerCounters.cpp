/*
 * Prints the service's counters as one line of name=value pairs and merges the counters of several
 * services into one set. Both methods list the fields by hand, so a new counter has to be added to
 * each of them or it is missing from the output or from the merged totals.
 */
#include "server/ServerCounters.h"

#include <algorithm>

namespace server {

std::string ServerCounters::ToString() const {
    return "rooms=" + std::to_string(rooms) + " rooms_created=" + std::to_string(roomsCreated) +
           " players=" + std::to_string(players) + " connections=" + std::to_string(connections) +
           " connections_total=" + std::to_string(connectionsTotal) +
           " replay_logs=" + std::to_string(replayLogs) + " replay_bytes=" + std::to_string(replayBytes) +
           " replays_lost=" + std::to_string(replaysLost) +
           " messages_in=" + std::to_string(messagesIn) + " messages_out=" + std::to_string(messagesOut) +
           " bytes_in=" + std::to_string(bytesIn) + " bytes_out=" + std::to_string(bytesOut) +
           " rejected=" + std::to_string(rejected) + " refused_messages=" + std::to_string(refusedMessages) +
           " send_failures=" + std::to_string(sendFailures) +  " fell_behind=" + std::to_string(fellBehind) +
           " connections_waiting=" + std::to_string(connectionsWaiting) +
           " most_accepted_in_one_pass=" + std::to_string(mostAcceptedInOnePass);
}

// Fields are plain integers and no lock is taken, so neither object may change on another thread
// meanwhile.
void ServerCounters::Add(const ServerCounters& o) {
    connections += o.connections;
    connectionsTotal += o.connectionsTotal;
    rooms += o.rooms;
    roomsCreated += o.roomsCreated;
    players += o.players;
    replayLogs += o.replayLogs;
    replayBytes += o.replayBytes;
    replaysLost += o.replaysLost;
    messagesIn += o.messagesIn;
    messagesOut += o.messagesOut;
    bytesIn += o.bytesIn;
    bytesOut += o.bytesOut;
    rejected += o.rejected;
    refusedMessages += o.refusedMessages;
    sendFailures += o.sendFailures;
    fellBehind += o.fellBehind;
    connectionsWaiting += o.connectionsWaiting;
    // A peak, not a running count: two nodes with peaks of 5 and 9 give 9, as a sum of 14 would
    // describe a pass that no node made.
    mostAcceptedInOnePass = std::max(mostAcceptedInOnePass, o.mostAcceptedInOnePass);
}

}  // namespace server
