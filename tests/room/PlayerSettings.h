#pragma once

#include <string>

#include "platform/room/RoomClient.h"

namespace roomtest {

// What a test player connects with: the test app and version, its nickname, and the server (none given: the
// default, which the in-process hub never looks at).
inline room::ConnectSettings PlayerSettings(const std::string& nick, const std::string& serverAddress = "") {
    room::ConnectSettings s;
    if (!serverAddress.empty()) {
        s.serverAddress = serverAddress;
    }
    s.appId = "boardgames";
    s.gameVersion = "1.0";
    s.nickName = nick;
    return s;
}

}  // namespace roomtest
