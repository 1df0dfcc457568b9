#pragma once

#include <string>

// Where a room notice goes, by the selected game at the time of the notice and the active scene: the table
// the shell's room callbacks follow. Codes other than the five below (the shell's own "Ludo", or nothing
// selected) are the shell's business: nothing here.
enum class RoomNotice { Joined, RandomJoinFailed, JoinFailed, CreateFailed, PlayerEnteredOrLeft };

enum class RoutedCall {
    None,
    JoinedRoom,             // MultiPlayerGameSelection::JoinedRoom
    JoinedChessRoom,        // MultiPlayerGameSelection::JoinedChessRoom
    CheckCreatePlayerRoom,  // MultiPlayerGameSelection::CheckCreatePlayerRoom
    CheckChessCreateRoom,   // MultiPlayerGameSelection::CheckChessCreateRoom
    SnlCheckPlayer,         // the Snakes and Ladders waiting room's CheckPlayer
    ChessCheckPlayer,       // the chess waiting room's CheckPlayer
};

RoutedCall RouteRoomNotice(RoomNotice notice, const std::string& gameSelectedName,
                           const std::string& activeScene);

const char* ToString(RoutedCall call);
