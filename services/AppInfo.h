#pragma once

#include <string>

// What the app knows about itself and its installation: the running version (from the build) and the store
// page that offers the newest one (a setting, set at start-up).
struct AppInfo {
    std::string version;
    std::string storePage;

    static AppInfo& Current();
};
