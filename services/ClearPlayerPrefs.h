#pragma once

#include "platform/engine/Component.h"

// Bound to a button: erases every key of the preference store, the shell's keys included.
class ClearPlayerPrefs : public engine::Component {
public:
    ClearPlayerPrefs();
    void clear();
    const char* TypeName() const override { return "ClearPlayerPrefs"; }
};
