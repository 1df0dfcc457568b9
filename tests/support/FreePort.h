#pragma once

#include <cstdint>

namespace testsupport {

enum class Transport { Udp, Tcp };

// A port on 127.0.0.1 that nothing uses right now, below the range the system hands out to sockets bound to
// port 0, so that no client or room node of another test takes it before the caller binds it; and not handed
// to any other test process of this machine in the last 30 seconds (listed in $TMPDIR/bg-test-ports).
std::uint16_t FreeLoopbackPort(Transport transport = Transport::Udp);

}  // namespace testsupport
