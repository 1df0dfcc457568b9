/*
 * Turns rooms into directory records, and a listing of them into the JSON that an operator reads.
 * A service without a shared directory goes through ListHeldRooms, which picks the oldest rooms
 * and copies each with RecordOf; OperatorRoomStatus then formats that listing, or one from
 * elsewhere. The totals travel beside the page of rooms, so a short page does not lower them.
 */
#include "server/nodes/RoomListing.h"

#include <algorithm>
#include <vector>

namespace server::nodes {

RoomRecord RecordOf(const Room& r, const std::string& node) {
    RoomRecord record;
    record.space = r.Space();
    record.name = r.Name();
    record.node = node;
    record.open = r.Options().isOpen;
    record.visible = r.Options().isVisible;
    record.players = r.PlaceCount();
    record.capacity = r.Capacity();
    record.maxPlayers = r.Options().maxPlayers;
    record.users = r.UserIds();
    record.sequence = r.Sequence();
    record.active = r.ActiveCount();
    record.level = r.Level();
    // A key that is listed but has no value in the room is left out, not stored as null: with
    // "map" and "mode" listed and only "map" set, the record holds "map" alone.
    for (const std::string& key : r.Options().propertiesListedInLobby) {
        auto it = r.Options().customProperties.find(key);
        if (it != r.Options().customProperties.end())
            record.listed[key] = it->second;
    }
    return record;
}

RoomListing ListHeldRooms(const Matchmaker& rooms, const ServerCounters& counters, std::size_t maxRooms) {
    // The oldest maxRooms in a heap whose top is the youngest of them: no copy of every room.
    const auto younger = [](const Room* a, const Room* b) { return a->Sequence() < b->Sequence(); };
    std::vector<const Room*> oldest;
    oldest.reserve(std::min<std::size_t>(maxRooms, rooms.RoomCount()));
    rooms.ForEachRoom([&](const Room& r) {
        // With no places the heap stays empty, and front() below would be undefined.
        if (maxRooms == 0)
            return;
        if (oldest.size() < maxRooms) {
            oldest.push_back(&r);
            std::push_heap(oldest.begin(), oldest.end(), younger);
        } else if (r.Sequence() < oldest.front()->Sequence()) {
            // With maxRooms 2 and sequences 5, 9, 3, the heap fills with 5 and 9; 3 is below the
            // top 9 and takes its place, which leaves 3 and 5. pop_heap moves the top to the back,
            // where it is overwritten.
            std::pop_heap(oldest.begin(), oldest.end(), younger);
            oldest.back() = &r;
            std::push_heap(oldest.begin(), oldest.end(), younger);
        }
    });
    // Puts the lowest sequence first, so the page runs from oldest to youngest.
    std::sort_heap(oldest.begin(), oldest.end(), younger);
    RoomListing listing;
    for (const Room* r : oldest)
        listing.rooms.push_back({RecordOf(*r, ""), false});
    listing.live = counters.rooms;
    listing.players = counters.players;
    listing.created = counters.roomsCreated;
    return listing;
}

nlohmann::json OperatorRoomStatus(const ServerCounters& c, const RoomListing* listing,
                                  const std::string& whyNoListing) {
    nlohmann::json counters = {{"connections", c.connections}, {"connections_total", c.connectionsTotal},
                               {"messages_in", c.messagesIn},  {"messages_out", c.messagesOut},
                               {"bytes_in", c.bytesIn},        {"bytes_out", c.bytesOut},
                               {"rejected", c.rejected}};
    // Made as an array from the start, so that "rooms" is [] and not null when there is nothing to
    // list.
    nlohmann::json rooms = nlohmann::json::array();
    nlohmann::json status;
    if (listing) {
        counters["rooms"] = listing->live;
        counters["rooms_lost"] = listing->lost;
        counters["rooms_created"] = listing->created;
        counters["players_in_rooms"] = listing->players;
        for (const RoomListing::Entry& e : listing->rooms) {
            const RoomRecord& r = e.room;
            rooms.push_back({{"name", r.name},
                             {"space", r.space},
                             {"node", r.node},
                             {"state", e.lost ? "lost" : "live"},
                             {"players", r.players},
                             {"active", r.active},
                             {"capacity", r.capacity},
                             {"open", r.open},
                             {"visible", r.visible},
                             {"level", r.level}});
        }
        // Counts beyond the page: 120 live and 3 lost give 123, even if only 100 are listed.
        status["roomsTotal"] = listing->live + listing->lost;
    } else {
        status["roomsError"] = whyNoListing;
    }
    status["counters"] = std::move(counters);
    status["rooms"] = std::move(rooms);
    return status;
}

}  // namespace server::nodes
