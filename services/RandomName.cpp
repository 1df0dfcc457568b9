/*
 * Splits the name text once at start and then draws from that list, repeating a draw that was
 * already handed out. The first copy to start claims Instance, and only that copy fills its list.
 */
#include "services/RandomName.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

std::vector<std::string> RandomName::SplitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // "A\nB\n" gives "A", "B" and an empty piece.
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void RandomName::OnStart() {
    if (Instance && Instance != this) {
        engine().Destroy(&object());
        return;
    }
    Instance = this;
    engine::Object* root = &object();
    // Climbs to the topmost parent, so that object is the one kept across loads.
    while (root->parent()) {
        root = root->parent();
    }
    engine().KeepAcrossLoads(root);
    nameList = SplitLines(nameListFile);
}

void RandomName::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

std::vector<std::string> RandomName::GetNames(int namesCount) const {
    std::vector<std::string> names;
    if (namesCount <= 0 || nameList.empty()) {
        return names;
    }
    // Asking for more distinct names than the list holds would never finish; hand out all there are.
    size_t distinct = std::set<std::string>(nameList.begin(), nameList.end()).size();
    size_t wanted = std::min(static_cast<size_t>(namesCount), distinct);
    const int count = static_cast<int>(nameList.size());
    // Ends because wanted never exceeds the distinct names: for A, A, B and a request for 5 it is
    // 2. A repeated line is still drawn more often.
    while (names.size() < wanted) {
        const std::string& name = nameList[engine::Random::Range(0, count)];
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

void RandomName::DumpFields(nlohmann::json& out) const {
    out["names"] = nameList.size();
}
