#pragma once

#include <cstdint>
#include <string>

#include "platform/room/RoomTypes.h"
#include "platform/shell/ProfileStore.h"
#include "platform/shell/ShellSettings.h"

namespace engine {
class Object;
}

// The menu shell's app-wide state: what the menus and the games hand each other across scenes. One per
// process, reached with ShellState::Instance(); main thread only.
class ShellState {
public:
    enum class GameMode { Classic = 0, Master = 1, Quick = 2 };
    enum class TableType { TwoPlayer = 0, FourPlayer = 1, Private = 2 };

    // Coins paid for a watched rewarded video.
    static constexpr int rewardForVideoAd = 100;

    static ShellState& Instance();

    ProfileStore profile;
    std::string avatarMy = "avatar_0";  // sprite name of the local player's avatar
    std::string nameMy = "Player";      // the local player's display name
    int32_t payoutCoins = 15000000;     // coins at stake in the next online game
    GameMode mode = GameMode::Classic;
    TableType type = TableType::TwoPlayer;
    bool roomOwner = false;            // this device created the room
    engine::Object* dialog = nullptr;  // "not enough coins" message of the current menu scene, if it has one
    std::string backendId;             // the player's id on the backend
    shell::RoomSettings room;          // where the room service is (settings.json "room")
    shell::AppInfo app;                // product name and store page (settings.json "app")

    // How this player reaches the room service with a game version (clients of other versions never meet).
    room::ConnectSettings RoomConnectSettings(const std::string& gameVersion) const;

    // Back to the initial values, the profile to a fresh in-memory one (tests).
    void Reset();
};
