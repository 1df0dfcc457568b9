/*
 * Compares each byte with explicit ASCII ranges, so the answer does not change with the locale; a
 * byte of a multi-byte UTF-8 character matches none.
 */
#include "server/RoomName.h"

#include "platform/room/Protocol.h"

namespace server {

bool IsWellFormedRoomName(const std::string& name) {
    if (name.empty() || name.size() > room::protocol::kMaxNameLength)
        return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace server
