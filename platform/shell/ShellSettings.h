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
//     "profile": { "displayName": "Player", "startCoins": 5000 },
//     "ads": {
//       "enabled": true,
//       "networkA": { "bannerId": "...", "interstitialId": "...", "rewardId": "...",
//                     "loadSeconds": 1, "fillRate": 1, "failure": "none", "closeAfterSeconds": 5,
//                     "videoSeconds": 15, "impressionAfterSeconds": 2, "retrySeconds": 10, "seed": 1,
//                     "inventory": "" },
//       "networkB": { "gameId": "3000001", "bannerPlacement": "banner", "interstitialPlacement": "video",
//                     "rewardPlacement": "rewardedVideo", "testMode": true, ...the same service keys... }
//     },
//     "backend": { "url": "http://127.0.0.1:5080" }
//   }
//
// An empty backend url (the default) keeps the profile on this device, in profile.db.
//
// Unknown keys are ignored; a bad value keeps its default with a log line; "failure" is "none", "no-fill" or
// "network-error".
struct ShellSettings {
    ProfileDefaults profile;
    adnet::AdSettings ads;
    std::string backendUrl;  // the game backend's base address; empty: the embedded one

    static ShellSettings FromJson(const nlohmann::json& j, std::vector<std::string>& warnings);
    nlohmann::json ToJson() const;

    // Reads the file. A missing file is created with the defaults (so there is one to edit); a malformed one
    // is logged, left as it is, and the defaults are used.
    static ShellSettings LoadOrCreate(const std::string& path);
};

}  // namespace shell
