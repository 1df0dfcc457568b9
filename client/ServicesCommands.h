#pragma once

namespace harness {
class ScriptRunner;
}

namespace client {

// The player services' script commands:
//
//   show-results FIRST_PRIZE SECOND_PRIZE | FINISHED | OTHERS
//
// opens the results window as the shell's own board game does at its end: in a scene that carries one
// ("GameFinishWindow"), it calls GameFinishWindowController::showWindow with the finished players in
// finishing order and the others, each list of names separated by " ; " (a name keeps its commas, quotation
// marks and ampersands). Each player's room nickname is its name and its avatar "avatar_N" by its place.
// A game of that kind calls showWindow itself with its own players.
void AddServicesCommands(harness::ScriptRunner& runner);

}  // namespace client
