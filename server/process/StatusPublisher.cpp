#include "server/process/StatusPublisher.h"

#include "server/nodes/RoomListing.h"

namespace server::process {

StatusPublisher::StatusPublisher(std::shared_ptr<nodes::Directory> listing)
    : latest_(std::make_shared<const Snapshot>()), listing_(std::move(listing)) {}

void StatusPublisher::Publish(const ServerCounters& counters, nodes::RoomListing heldRooms) {
    latest_.store(std::make_shared<const Snapshot>(Snapshot{counters, std::move(heldRooms)}));
}

nlohmann::json StatusPublisher::Status() {
    const std::shared_ptr<const Snapshot> snapshot = latest_.load();
    if (!listing_)
        return nodes::OperatorRoomStatus(snapshot->counters, &snapshot->heldRooms);
    nodes::RoomListing listing;
    std::lock_guard lock(listingMutex_);
    try {
        listing = listing_->ListRooms(nodes::kOperatorRoomPage);
    } catch (const nodes::DirectoryError& e) {
        return nodes::OperatorRoomStatus(snapshot->counters, nullptr,
                                         std::string("room directory: ") + e.what());
    }
    return nodes::OperatorRoomStatus(snapshot->counters, &listing);
}

}  // namespace server::process
