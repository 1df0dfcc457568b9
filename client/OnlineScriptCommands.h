#pragma once

namespace harness {
class Driver;
class ScriptRunner;
}  // namespace harness

namespace client {

// Script commands that bring two clients into one private Snakes and Ladders room without the menu, and play
// the online game as a player would. For end-to-end runs against a real room server:
//
//   room-connect HOST:PORT              connect to the room server (the real one over the network)
//   room-create NAME | room-join NAME   create, or join (waiting for it to exist), a private room of two
//   room-wait-players N [SECONDS]       wait until N players are in the room (real seconds)
//   snl-online-room STAKE PATTERN AVATAR0 AVATAR1
//                                       what a waiting room hands over: the stake, the 15 pool indices
//                                       ("0_1_2_..._"), the creator's and the other player's avatars
//   room-load SCENE                     the creator loads the scene for both, in step with the room
//   snl-autoplay SECONDS [idle|rolls N] roll this device's die whenever it may, until the game ends or that
//                                       many real seconds pass (idle: never roll, so every turn times out;
//                                       rolls N: stop after N rolls of this device, mid-game)
//   expect-user-data KEY VALUE          a value of the player's backend user data
//   log-coins                           writes the balance to the log ("Coins: N")
void AddOnlineScriptCommands(harness::ScriptRunner& runner, harness::Driver& driver);

}  // namespace client
