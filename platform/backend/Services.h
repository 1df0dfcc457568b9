#pragma once

#include <memory>

#include "platform/backend/BackendSession.h"

namespace backendclient {

// The client's session with its game backend, set once at start-up (client/ShellSetup): the player services
// (leaderboards, history, cash-out, configuration, push) send their requests through it. Null before that.
std::shared_ptr<BackendSession>& CurrentSession();

}  // namespace backendclient
