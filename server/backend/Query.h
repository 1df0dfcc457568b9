#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

// Decodes one percent-encoded query value ('+' is a space); nothing when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view text);

// The raw parameters of a query string, name to the value as sent (still encoded). A name given twice keeps
// its first value.
std::map<std::string, std::string> RawQueryParameters(std::string_view query);

// Splits at `separator` and decodes each piece; nothing when a piece is malformed. An empty text is no
// pieces.
std::optional<std::vector<std::string>> DecodeList(std::string_view raw, char separator);

}  // namespace backend
