#include "client/ShellSetup.h"

#include "client/ClientApp.h"

namespace client {

bool SetUpShell(ClientApp&, std::string&) { return true; }

}  // namespace client
