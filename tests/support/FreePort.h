#pragma once

#include <cstdint>

namespace testsupport {

enum class Transport { Udp, Tcp };

// A port on 127.0.0.1 that nothing uses right now, picked by the system. Another process may take it before
// the caller binds it; on a test machine that is rare enough to accept.
std::uint16_t FreeLoopbackPort(Transport transport = Transport::Udp);

}  // namespace testsupport
