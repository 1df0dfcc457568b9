#pragma once

namespace harness {
class ScriptRunner;
}

namespace client {

// Script steps for the online games between client processes:
//
//   chess-clock SECONDS              each side's time in the next online chess game (600 by default)
//   wait-log TEXT [SECONDS]          runs frames in real time until the log holds a line with TEXT (10 s)
void AddOnlineCommands(harness::ScriptRunner& runner);

}  // namespace client
