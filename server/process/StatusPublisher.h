#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "server/ServerCounters.h"
#include "server/nodes/Directory.h"

namespace server::process {

// The room service's status as the operator's status request reads it on the backend's threads. The loop
// thread publishes a copy of the counters (and, serving every room itself, a page of its rooms) and never
// waits for a reader; rooms on nodes are read from the directory when asked, through a connection of the
// publisher's own, so that a slow directory holds up only the request that reads it.
class StatusPublisher {
public:
    // listing: the directory to list rooms from; null when the published page of rooms is the listing.
    explicit StatusPublisher(std::shared_ptr<nodes::Directory> listing);

    // On the loop thread.
    void Publish(const ServerCounters& counters, nodes::RoomListing heldRooms);
    // On any thread: the operator's room status.
    nlohmann::json Status();

private:
    struct Snapshot {
        ServerCounters counters;
        nodes::RoomListing heldRooms;
    };
    std::atomic<std::shared_ptr<const Snapshot>> latest_;
    const std::shared_ptr<nodes::Directory> listing_;
    std::mutex listingMutex_;  // one request at a time on the directory connection
};

}  // namespace server::process
