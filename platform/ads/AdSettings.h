#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace adnet {

// How a network answers loads: normally (the fill rate decides), or every load fails the same way.
enum class FailureMode { None, NoFill, NetworkError };

// What every house-ad network shares.
struct ServiceSettings {
    double loadSeconds = 1.0;  // a load completes this long after it was asked for
    double fillRate = 1.0;     // share of loads that get an ad (0..1)
    FailureMode failure = FailureMode::None;
    double closeAfterSeconds = 5.0;       // an interstitial's close button appears after this
    double videoSeconds = 15.0;           // length of a rewarded video
    double impressionAfterSeconds = 2.0;  // read, unused: a rewarded video counts at its end
    double retrySeconds = 10.0;           // network B loads a failed placement again after this
    uint64_t seed = 1;                    // fill draws, independent of the game's randomness
    std::string inventory;                // house-ad file; empty: assets/ads/house_ads.json
};

struct NetworkASettings {
    ServiceSettings service;
    std::string bannerId = "100000000000001_200000000000001";
    std::string interstitialId = "100000000000001_200000000000002";
    std::string rewardId = "100000000000001_200000000000003";
};

struct NetworkBSettings {
    ServiceSettings service;
    std::string gameId = "3000001";
    std::string bannerPlacement = "banner";
    std::string interstitialPlacement = "video";  // the default placement
    std::string rewardPlacement = "rewardedVideo";
    bool testMode = true;
};

struct AdSettings {
    bool enabled = true;  // off: nothing is loaded, as on a build without ads
    NetworkASettings a;
    NetworkBSettings b;

    // Reads the "ads" object of the settings file; unknown keys are ignored, bad values keep their default
    // and add a line to `warnings`.
    static AdSettings FromJson(const nlohmann::json& ads, std::vector<std::string>& warnings);
    nlohmann::json ToJson() const;
};

const char* FailureModeName(FailureMode mode);

}  // namespace adnet
