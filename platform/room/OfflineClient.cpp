/*
 * Refuses every connection attempt, yet keeps its settings so the local player can still be
 * described.
 */
#include "platform/room/OfflineClient.h"

#include "platform/room/Log.h"

namespace room {

bool OfflineClient::Connect(const ConnectSettings& settings) {
    settings_ = settings;
    LogInfo("no room service installed; staying offline");
    return false;
}

}  // namespace room
