/*
 * Builds a random string of hex digits, drawing from the system's entropy source until the
 * protocol's secret length is reached.
 */
#include "server/Secret.h"

#include <cstdint>
#include <random>

#include "platform/room/Protocol.h"

namespace server {

std::string NewSecret() {
    static const char kHex[] = "0123456789abcdef";
    std::random_device entropy;
    std::string secret;
    while (secret.size() < room::protocol::kSecretLength) {
        std::uint64_t bits = (static_cast<std::uint64_t>(entropy()) << 32) | entropy();
        // One 64-bit draw yields 16 digits of 4 bits; the size check drops what the last draw has
        // left over.
        for (int i = 0; i < 16 && secret.size() < room::protocol::kSecretLength; ++i, bits >>= 4)
            secret += kHex[bits & 15];
    }
    return secret;
}

}  // namespace server
