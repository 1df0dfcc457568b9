#pragma once

#include <cstdint>
#include <vector>

namespace SNLMain {

// The weighted dice: a roll is the entry of a table at an index drawn uniformly below `drawable`.
struct DiceTable {
    std::vector<std::int32_t> faces;
    int drawable = 0;  // entries 0..drawable-1 can come up
    std::int32_t Face(int index) const { return faces[static_cast<std::size_t>(index)]; }
};

// On one device: rich in sixes while the token waits on the starting block, poor in sixes afterwards; the
// last entry of either table never comes up.
const DiceTable& OfflineEnteredTable();  // 72 entries, 71 drawable
const DiceTable& OfflineStartTable();    // 254 entries, 253 drawable

// Online: 18 entries each, all drawable.
const DiceTable& OnlineEnteredTable();
const DiceTable& OnlineStartTable();
inline const DiceTable& OnlineTableFor(int position) {
    return position == 0 ? OnlineStartTable() : OnlineEnteredTable();
}

}  // namespace SNLMain
