#include "client/WindowRun.h"

#include <iostream>

#include "client/ClientApp.h"

namespace client {

int RunWindow(ClientApp&) {
    std::cerr << "boardgames: the window is not available in this build yet; run with --headless\n";
    return 2;
}

}  // namespace client
