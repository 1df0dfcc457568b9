/*
 * Maps a room notice to the handler that should deal with it, using only the selected game code
 * and the active scene. It keeps no state and calls no handler itself; the result is a value for
 * the caller to act on, and ToString gives it a printable name.
 */
#include "online_snl/RoomRouting.h"

RoutedCall RouteRoomNotice(RoomNotice notice, const std::string& game, const std::string& scene) {
    const bool snlRandom = game == "1" || game == "2";
    const bool snlPrivate = game == "SnlPrivateRoom";
    const bool chessRandom = game == "3";
    const bool chessPrivate = game == "ChessPrivateRoom";
    switch (notice) {
        case RoomNotice::Joined:
            if (snlRandom || snlPrivate)
                return RoutedCall::JoinedRoom;
            if (chessRandom || chessPrivate)
                return RoutedCall::JoinedChessRoom;
            return RoutedCall::None;
        case RoomNotice::RandomJoinFailed:
        case RoomNotice::JoinFailed:
            // Only random games react to a failed join, by going on to room creation: "1" gives
            // CheckCreatePlayerRoom, whereas "SnlPrivateRoom" gives None.
            if (snlRandom)
                return RoutedCall::CheckCreatePlayerRoom;
            if (chessRandom)
                return RoutedCall::CheckChessCreateRoom;
            return RoutedCall::None;
        case RoomNotice::CreateFailed:
            return snlRandom ? RoutedCall::CheckCreatePlayerRoom : RoutedCall::None;
        case RoomNotice::PlayerEnteredOrLeft:
            // Random Snakes and Ladders games are routed from any scene, private ones only from
            // their waiting scene. A random chess game, "3", gives None here.
            if (snlRandom || (snlPrivate && scene == "Snl_GameWaiting"))
                return RoutedCall::SnlCheckPlayer;
            if (chessPrivate && scene == "HomeScreen")
                return RoutedCall::ChessCheckPlayer;
            return RoutedCall::None;
    }
    return RoutedCall::None;
}

const char* ToString(RoutedCall call) {
    switch (call) {
        case RoutedCall::None:
            return "none";
        case RoutedCall::JoinedRoom:
            return "JoinedRoom";
        case RoutedCall::JoinedChessRoom:
            return "JoinedChessRoom";
        case RoutedCall::CheckCreatePlayerRoom:
            return "CheckCreatePlayerRoom";
        case RoutedCall::CheckChessCreateRoom:
            return "CheckChessCreateRoom";
        case RoutedCall::SnlCheckPlayer:
            return "SnlCheckPlayer";
        case RoutedCall::ChessCheckPlayer:
            return "ChessCheckPlayer";
    }
    // Reached only by a value outside the enum; RoutedCall::None has its own text, "none".
    return "?";
}
