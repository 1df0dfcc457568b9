#pragma once

#include <string>

#include "client/ClientApp.h"

namespace clienttest {

// How these tests run the real client in process: headless, seeded, quiet, with its data in `dataDir`.
inline client::ClientOptions HeadlessOptions(const std::string& dataDir) {
    client::ClientOptions options;
    options.headless = true;
    options.seed = 7;
    options.dataDir = dataDir;
    options.quietLog = true;
    return options;
}

}  // namespace clienttest
