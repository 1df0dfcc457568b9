#include "server/referee/RoomStake.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace server::referee {

namespace {
// The stake stepper of the client's menu.
constexpr std::array<std::int64_t, 7> kStakes{100, 500, 1000, 5000, 10000, 25000, 50000};
}  // namespace

std::optional<std::int64_t> StakeOfProperty(const room::Value& property) {
    if (!property.IsString())
        return std::nullopt;
    const std::string& text = property.AsString();
    const std::size_t cut = text.rfind('_');
    if (cut == std::string::npos)
        return std::nullopt;
    std::int64_t stake = 0;
    const char* first = text.data() + cut + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, stake);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    if (std::find(kStakes.begin(), kStakes.end(), stake) == kStakes.end())
        return std::nullopt;
    return stake;
}

std::optional<std::int64_t> RoomStake(const room::Value::Map& properties, const std::string& key) {
    auto it = properties.find(key);
    return it == properties.end() ? std::nullopt : StakeOfProperty(it->second);
}

}  // namespace server::referee
