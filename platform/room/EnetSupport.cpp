/*
 * Starts ENet once per process and splits server addresses into host and port.
 */
#include "platform/room/EnetSupport.h"

#include <enet/enet.h>

#include <cstdlib>
#include <mutex>

#include "platform/room/Log.h"

namespace room {

void EnsureEnetInitialized() {
    static std::once_flag once;
    // The lambda returns normally even when ENet fails to start, so a failure is logged once and
    // not retried.
    std::call_once(once, [] {
        if (enet_initialize() != 0)
            LogError("ENet failed to initialise");
    });
}

bool ParseHostPort(const std::string& text, std::string* host, std::uint16_t* port) {
    // The last colon splits the text, so "a:b:80" gives host "a:b" and port 80.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    const std::string portText = text.substr(colon + 1);
    char* end = nullptr;
    const long value = std::strtol(portText.c_str(), &end, 10);
    if (*end != '\0' || value < 0 || value > 65535)
        return false;
    *host = text.substr(0, colon);
    *port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace room
