#pragma once

#include <string>
#include <string_view>

namespace SNLMain {

// SHA-256 and HMAC-SHA256 (Debian's nettle), on raw bytes; Hex and FromHex for their text form.
std::string Sha256(std::string_view data);                            // 32 raw bytes
std::string HmacSha256(std::string_view key, std::string_view data);  // 32 raw bytes
std::string Hex(std::string_view bytes);                              // lower-case
// Raw bytes of a hex text; empty for a text that is not an even number of hex digits.
std::string FromHex(std::string_view hex);

}  // namespace SNLMain
