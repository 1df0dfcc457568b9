#pragma once

#include <string>

// What stands in for a placement id that was left empty; a part with it never loads.
inline constexpr const char* kPlaceholderAdId = "YOUR_PLACEMENT_ID";

inline bool UsableAdId(const std::string& id) {
    return !id.empty() && id != kPlaceholderAdId;
}
