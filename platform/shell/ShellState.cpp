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
}
