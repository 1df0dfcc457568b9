/*
 * Registers clear under its name; a call wipes the preferences at once.
 */
#include "services/ClearPlayerPrefs.h"

#include "platform/engine/Preferences.h"

ClearPlayerPrefs::ClearPlayerPrefs() {
    RegisterMethod("clear", [this] { clear(); });
}

void ClearPlayerPrefs::clear() {
    engine::Preferences::DeleteAll();
}
