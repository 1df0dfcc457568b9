#include "rules/snl/DiceTables.h"

namespace SNLMain {

namespace {

void Append(std::vector<std::int32_t>& table, int value, int count) {
    table.insert(table.end(), static_cast<std::size_t>(count), value);
}

DiceTable MakeOfflineEntered() {
    DiceTable t;
    Append(t.faces, 1, 10);
    Append(t.faces, 2, 15);
    Append(t.faces, 3, 15);
    Append(t.faces, 4, 15);
    Append(t.faces, 5, 14);
    Append(t.faces, 6, 3);
    t.drawable = static_cast<int>(t.faces.size()) - 1;
    return t;
}

DiceTable MakeOfflineStart() {
    // 253 drawable entries, sixes spread among the rest; the 254th, a 4, is never drawn.
    DiceTable t;
    Append(t.faces, 6, 104);
    Append(t.faces, 1, 25);
    Append(t.faces, 2, 13);
    Append(t.faces, 3, 1);
    Append(t.faces, 6, 104);
    Append(t.faces, 4, 3);
    Append(t.faces, 5, 3);
    t.faces.push_back(4);
    t.drawable = static_cast<int>(t.faces.size()) - 1;
    return t;
}

}  // namespace

const DiceTable& OfflineEnteredTable() {
    static const DiceTable table = MakeOfflineEntered();
    return table;
}

const DiceTable& OfflineStartTable() {
    static const DiceTable table = MakeOfflineStart();
    return table;
}

const DiceTable& OnlineEnteredTable() {
    static const DiceTable table{{6, 1, 5, 2, 3, 4, 1, 6, 2, 5, 2, 3, 4, 6, 5, 6, 4, 3}, 18};
    return table;
}

const DiceTable& OnlineStartTable() {
    static const DiceTable table{{6, 1, 5, 2, 6, 4, 6, 6, 2, 5, 4, 3, 6, 6, 5, 6, 4, 3}, 18};
    return table;
}

}  // namespace SNLMain
