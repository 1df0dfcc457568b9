#include "server/referee/ProductReferees.h"

#include "server/referee/ChessReferee.h"
#include "server/referee/SnlReferee.h"

namespace server::referee {

RoomGame GameOfRoom(const std::string& roomName) {
    if (roomName.ends_with("_chess"))
        return RoomGame::Chess;
    if (roomName.ends_with("_snl"))
        return RoomGame::Snl;
    return RoomGame::None;
}

RefereeFactory ProductReferees(const ProductRefereeSettings& settings) {
    return [settings](const std::string& roomName, const room::RoomOptions& /*options*/,
                      RefereeRoom& room) -> std::unique_ptr<RoomReferee> {
        switch (GameOfRoom(roomName)) {
            case RoomGame::Chess:
                return std::make_unique<ChessReferee>(room, settings.chess);
            case RoomGame::Snl:
                return std::make_unique<SnlReferee>(room, SnlReferee::NewSeed());
            case RoomGame::None:
                return nullptr;
        }
        return nullptr;
    };
}

}  // namespace server::referee
