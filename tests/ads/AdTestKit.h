#pragma once

#include <algorithm>
#include <string>

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

// Small helpers the ad tests share.
namespace adtest {

inline int LogCount(const std::string& text) {
    const auto& lines = engine::Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != l.npos; }));
}

// The live children of a network's root with this name.
inline int Shown(engine::Engine& e, const std::string& root, const std::string& name) {
    engine::Object* r = e.FindPath(root);
    if (!r) {
        return 0;
    }
    int n = 0;
    for (const auto& child : r->children()) {
        n += child->name() == name && !child->destroyPending() && child->activeInHierarchy();
    }
    return n;
}

// Taps the close button of a shown overlay; false when there is none to tap.
inline bool Close(engine::Engine& e, const std::string& path) {
    engine::Object* close = e.FindPath(path + "/Close");
    if (!close || !close->activeInHierarchy() || close->destroyPending()) {
        return false;
    }
    bool ran = close->Get<engine::Button>()->Click();
    e.Frame();
    return ran;
}

}  // namespace adtest
