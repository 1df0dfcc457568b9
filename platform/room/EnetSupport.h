#pragma once

#include <cstdint>
#include <string>

namespace room {

// ENet's process-wide start; safe to call more than once, from any thread.
void EnsureEnetInitialized();
// Splits "HOST:PORT"; false when the text is not of that form.
bool ParseHostPort(const std::string& text, std::string* host, std::uint16_t* port);

}  // namespace room
