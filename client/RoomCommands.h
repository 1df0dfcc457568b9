#pragma once

namespace harness {
class ScriptRunner;
}

namespace client {

// Script steps that bring a device into a room without the menus, for tests of the online games between
// client processes (each runs frames in real time while it waits):
//
//   room-connect HOST:PORT NAME      connects to a room server as NAME (user id and nickname)
//   room-join ROOM                   joins the room, creating it for two players if there is none
//   wait-players N [SECONDS]         until the room holds N players
//   chess-room STAKE WHITE BLACK     what the chess waiting room hands over: the stake, the names, avatars
//   chess-clock SECONDS              each side's time in the next online chess game
//   wait-log TEXT [SECONDS]          until the log holds a line with TEXT
void AddRoomCommands(harness::ScriptRunner& runner);

}  // namespace client
