#include "platform/shell/ShellState.h"

ShellState& ShellState::Instance() {
    static ShellState state;
    return state;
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
