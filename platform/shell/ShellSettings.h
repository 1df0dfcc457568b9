#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/shell/Profile.h"

namespace shell {

// The installation's settings, from settings.json in the data directory:
//
//   {
//     "profile": { "displayName": "Player", "startCoins": 5000, "avatar": "avatar_0" },
//     "ads": {
//       "enabled": true,
//       "networkA": { "bannerId": "...", "interstitialId": "...", "rewardId": "...",
//                     "loadSeconds": 1, "fillRate": 1, "failure": "none", "closeAfterSeconds": 5,
//                     "videoSeconds": 15, "impressionAfterSeconds": 2, "retrySeconds": 10, "seed": 1,
//                     "inventory": "" },
//       "networkB": { "gameId": "3000001", "bannerPlacement": "banner", "interstitialPlacement": "video",
//                     "rewardPlacement": "rewardedVideo", "testMode": true, ...the same service keys... }
//     },
//     "room": { "server": "127.0.0.1:5055", "appId": "boardgames" },
//     "app": { "productName": "Board Games", "storePage": "https://..." },
//     "backend": { "url": "http://127.0.0.1:5080" }
//   }
//
// "room.server" is the room service's HOST:PORT; clients of different "room.appId" never meet. "app" names
// the product and its store page for invitations. An empty backend url (the default) keeps the profile on
// this device, in profile.db.
//
// Unknown keys are ignored; a bad value keeps its default with a log line; "failure" is "none", "no-fill" or
// "network-error".
struct RoomSettings {
    std::string server = "127.0.0.1:5055";
    std::string appId = "boardgames";
};

struct AppInfo {
    std::string productName = "Board Games";
    std::string storePage = "https://play.google.com/store/apps/details?id=com.boardgames.collection";
};

// Whether `address` is HOST:PORT with a port of 1 to 65535.
bool IsServerAddress(const std::string& address);

struct ShellSettings {
    ProfileDefaults profile;
    std::string avatar = "avatar_0";  // the player's picture: "avatar_0" to "avatar_15"
    adnet::AdSettings ads;
    RoomSettings room;
    AppInfo app;
    std::string backendUrl;  // the game backend's base address; empty: the embedded one

    static ShellSettings FromJson(const nlohmann::json& j, std::vector<std::string>& warnings);
    nlohmann::json ToJson() const;

    // Reads the file. A missing file is created with the defaults (so there is one to edit); a malformed one
    // is logged, left as it is, and the defaults are used.
    static ShellSettings LoadOrCreate(const std::string& path);
};

}  // namespace shell
