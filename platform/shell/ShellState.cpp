#include "platform/shell/ShellState.h"

ShellState& ShellState::Instance() {
    static ShellState state;
    return state;
}

const char* ShellState::ModeName(GameMode m) {
    switch (m) {
        case GameMode::Master:
            return "Master";
        case GameMode::Quick:
            return "Quick";
        default:
            return "Classic";
    }
}

const char* ShellState::TableName(TableType t) {
    switch (t) {
        case TableType::FourPlayer:
            return "FourPlayer";
        case TableType::Private:
            return "Private";
        default:
            return "TwoPlayer";
    }
}

void ShellState::Reset() {
    profile.Reset();
    avatarMy = "avatar_0";
    nameMy = "Player";
    payoutCoins = 15000000;
    mode = GameMode::Classic;
    type = TableType::TwoPlayer;
    roomOwner = false;
    dialog = nullptr;
    backendId.clear();
    room = {};
    app = {};
}

room::ConnectSettings ShellState::RoomConnectSettings(const std::string& gameVersion) const {
    room::ConnectSettings s;
    s.serverAddress = room.server;
    s.appId = room.appId;
    s.gameVersion = gameVersion;
    s.userId = backendId;  // the same player on every connection, so a lost place can be taken back
    s.nickName = nameMy;
    return s;
}
