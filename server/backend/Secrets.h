#pragma once

#include <string>
#include <string_view>

namespace backend {

// `bytes` random bytes from the system's secure source, as lower-case hex.
std::string RandomHex(int bytes);
// The SHA-256 of `text` as lower-case hex: what the store keeps of a device secret or a session token, so a
// copy of the database lets nobody log in.
std::string Sha256Hex(std::string_view text);
// Compares two strings in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace backend
