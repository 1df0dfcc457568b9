/*
 * Builds the list of house ads from a JSON file and falls back to two compiled-in ads when the
 * file cannot be read, has the wrong shape or yields no usable entry. A bad entry is skipped on
 * its own and costs only itself. Load therefore returns at least one ad, and its problems show up
 * only as log warnings.
 */
#include "platform/ads/HouseAdInventory.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

#ifndef BG_ASSETS_DIR
#define BG_ASSETS_DIR "assets"
#endif

namespace adnet {

std::string HouseAdInventory::DefaultPath() {
    return std::string(BG_ASSETS_DIR) + "/ads/house_ads.json";
}

HouseAdInventory HouseAdInventory::BuiltIn() {
    HouseAdInventory inv;
    inv.ads_ = {
        {"builtin_snl", "logo_snl", "Snakes & Ladders", "Climb the ladders, dodge the snakes!",
         "boardgames://snl"},
        {"builtin_chess", "logo_chess", "Chess", "Beat the computer at depth 3.", "boardgames://chess"},
    };
    return inv;
}

HouseAdInventory HouseAdInventory::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        engine::Log::Warning("House ads: cannot read " + path + "; using the built-in ads");
        return BuiltIn();
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    // The order matters: with exceptions off, bad JSON arrives as a discarded value, and looking
    // up "ads" by key is valid only once the value is known to be an object.
    if (j.is_discarded() || !j.is_object() || !j.contains("ads") || !j["ads"].is_array()) {
        engine::Log::Warning("House ads: " + path + " is not a valid inventory; using the built-in ads");
        return BuiltIn();
    }
    HouseAdInventory inv;
    for (const auto& item : j["ads"]) {
        if (!item.is_object() || !item.contains("sprite") || !item["sprite"].is_string()) {
            engine::Log::Warning("House ads: skipping an entry without a sprite in " + path);
            continue;
        }
        // A missing or non-string field becomes empty text, so only the sprite is required:
        // {"sprite": "logo_chess"} alone still makes an ad.
        auto field = [&item](const char* key) {
            return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : std::string();
        };
        inv.ads_.push_back({field("id"), field("sprite"), field("headline"), field("body"), field("url")});
    }
    if (inv.ads_.empty()) {
        engine::Log::Warning("House ads: " + path + " holds no ads; using the built-in ads");
        return BuiltIn();
    }
    return inv;
}

}  // namespace adnet
