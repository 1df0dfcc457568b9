/*
 * Reads the ad settings from JSON and writes them back under the same keys. FromJson starts from
 * the defaults and lets small readers overwrite one field at a time, so one bad value costs only
 * its own field and adds one warning. Each network's section is flat: the shared service fields
 * and the network's own ids sit side by side in it. The path text passed down, such as
 * "ads.networkA", only serves to name the place in a warning.
 */
#include "platform/ads/AdSettings.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace adnet {

// These names are used in both directions: ServiceJson writes them and ReadService compares
// against them, so changing one changes what settings files may contain.
const char* FailureModeName(FailureMode mode) {
    switch (mode) {
        case FailureMode::None:
            return "none";
        case FailureMode::NoFill:
            return "no-fill";
        case FailureMode::NetworkError:
            return "network-error";
    }
    return "none";
}

namespace {

using nlohmann::json;

// Each reader keeps the default when the key is missing, and keeps it with a warning when the value is bad.
void ReadBool(const json& j, const char* key, bool& out, const std::string& where,
              std::vector<std::string>& w) {
    if (!j.contains(key)) {
        return;
    }
    if (j[key].is_boolean()) {
        out = j[key].get<bool>();
    } else {
        w.push_back(where + "." + key + " must be true or false");
    }
}

void ReadString(const json& j, const char* key, std::string& out, const std::string& where,
                std::vector<std::string>& w) {
    if (!j.contains(key)) {
        return;
    }
    if (j[key].is_string()) {
        out = j[key].get<std::string>();
    } else {
        w.push_back(where + "." + key + " must be a string");
    }
}

void ReadNumber(const json& j, const char* key, double& out, double lo, double hi, const std::string& where,
                std::vector<std::string>& w) {
    if (!j.contains(key)) {
        return;
    }
    // The type is tested first because get<double>() throws on a value that is not a number. Both
    // bounds are allowed: a fillRate of 1 is taken, while 1.5 keeps the default and warns
    // "ads.networkA.fillRate must be a number from 0 to 1".
    if (j[key].is_number() && j[key].get<double>() >= lo && j[key].get<double>() <= hi) {
        out = j[key].get<double>();
    } else {
        // A stream prints the bounds briefly, 0.1 as "0.1", where std::to_string would give
        // "0.100000".
        std::ostringstream range;
        range << lo << " to " << hi;
        w.push_back(where + "." + key + " must be a number from " + range.str());
    }
}

// A section of settings: null when it is missing, and with a warning when it is not an object.
const json* ReadSection(const json& j, const char* key, const std::string& where,
                        std::vector<std::string>& w) {
    if (!j.contains(key)) {
        return nullptr;
    }
    if (!j[key].is_object()) {
        w.push_back(where + "." + key + " must be an object");
        return nullptr;
    }
    // The pointer leads into the caller's JSON, so it is good only while that object lives and is
    // unchanged.
    return &j[key];
}

void ReadService(const json& j, ServiceSettings& s, const std::string& where, std::vector<std::string>& w) {
    ReadNumber(j, "loadSeconds", s.loadSeconds, 0, 600, where, w);
    ReadNumber(j, "fillRate", s.fillRate, 0, 1, where, w);
    ReadNumber(j, "closeAfterSeconds", s.closeAfterSeconds, 0, 600, where, w);
    // The lower bound is 0.1 here and for retrySeconds, so a length or retry delay of zero is
    // refused, unlike the other times.
    ReadNumber(j, "videoSeconds", s.videoSeconds, 0.1, 600, where, w);
    ReadNumber(j, "impressionAfterSeconds", s.impressionAfterSeconds, 0, 600, where, w);
    ReadNumber(j, "retrySeconds", s.retrySeconds, 0.1, 3600, where, w);
    if (j.contains("seed")) {
        // Read apart from ReadNumber because a double cannot hold every 64-bit value exactly. A
        // negative number or one with a fraction, such as -1 or 2.5, is refused.
        if (j["seed"].is_number_unsigned()) {
            s.seed = j["seed"].get<uint64_t>();
        } else {
            w.push_back(where + ".seed must be a whole number");
        }
    }
    ReadString(j, "inventory", s.inventory, where, w);
    if (j.contains("failure")) {
        // A value that is not a string becomes empty text, which matches no mode name, so it ends
        // in the same warning as an unknown name.
        std::string name = j["failure"].is_string() ? j["failure"].get<std::string>() : "";
        bool known = false;
        // A new failure mode has to be added to this list as well as to FailureModeName, or its
        // name is rejected on reading.
        for (FailureMode m : {FailureMode::None, FailureMode::NoFill, FailureMode::NetworkError}) {
            if (name == FailureModeName(m)) {
                s.failure = m;
                known = true;
            }
        }
        if (!known) {
            w.push_back(where + ".failure must be \"none\", \"no-fill\" or \"network-error\"");
        }
    }
}

// The keys must stay equal to those in ReadService, or a written file would lose values when read
// again.
json ServiceJson(const ServiceSettings& s) {
    return json{{"loadSeconds", s.loadSeconds},
                {"fillRate", s.fillRate},
                {"failure", FailureModeName(s.failure)},
                {"closeAfterSeconds", s.closeAfterSeconds},
                {"videoSeconds", s.videoSeconds},
                {"impressionAfterSeconds", s.impressionAfterSeconds},
                {"retrySeconds", s.retrySeconds},
                {"seed", s.seed},
                {"inventory", s.inventory}};
}

}  // namespace

AdSettings AdSettings::FromJson(const json& ads, std::vector<std::string>& w) {
    AdSettings s;
    // With no object to read from, the result is the full set of defaults, with ads enabled.
    if (!ads.is_object()) {
        w.push_back("ads must be an object");
        return s;
    }
    ReadBool(ads, "enabled", s.enabled, "ads", w);
    // A section that is missing or malformed is skipped whole, and that network keeps its
    // defaults; the other is still read.
    if (const json* a = ReadSection(ads, "networkA", "ads", w)) {
        ReadService(*a, s.a.service, "ads.networkA", w);
        ReadString(*a, "bannerId", s.a.bannerId, "ads.networkA", w);
        ReadString(*a, "interstitialId", s.a.interstitialId, "ads.networkA", w);
        ReadString(*a, "rewardId", s.a.rewardId, "ads.networkA", w);
    }
    if (const json* b = ReadSection(ads, "networkB", "ads", w)) {
        ReadService(*b, s.b.service, "ads.networkB", w);
        ReadString(*b, "gameId", s.b.gameId, "ads.networkB", w);
        ReadString(*b, "bannerPlacement", s.b.bannerPlacement, "ads.networkB", w);
        ReadString(*b, "interstitialPlacement", s.b.interstitialPlacement, "ads.networkB", w);
        ReadString(*b, "rewardPlacement", s.b.rewardPlacement, "ads.networkB", w);
        ReadBool(*b, "testMode", s.b.testMode, "ads.networkB", w);
    }
    return s;
}

json AdSettings::ToJson() const {
    // The local names hide the members a and b, hence the "this->" on each member access.
    json a = ServiceJson(this->a.service);
    // The ids are added beside the service fields, not in a nested object, because FromJson reads
    // both from the same section.
    a["bannerId"] = this->a.bannerId;
    a["interstitialId"] = this->a.interstitialId;
    a["rewardId"] = this->a.rewardId;
    json b = ServiceJson(this->b.service);
    b["gameId"] = this->b.gameId;
    b["bannerPlacement"] = this->b.bannerPlacement;
    b["interstitialPlacement"] = this->b.interstitialPlacement;
    b["rewardPlacement"] = this->b.rewardPlacement;
    b["testMode"] = this->b.testMode;
    return json{{"enabled", enabled}, {"networkA", a}, {"networkB", b}};
}

}  // namespace adnet
