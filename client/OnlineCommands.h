#pragma once

namespace harness {
class ScriptRunner;
}

namespace client {

// The script step that keeps a client in step with what happens in an online game:
//
//   wait-log TEXT [SECONDS]          runs frames in real time until the log holds a line with TEXT (10 s)
void AddOnlineCommands(harness::ScriptRunner& runner);

}  // namespace client
