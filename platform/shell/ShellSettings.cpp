/*
 * Reads the program's settings from a JSON file, with defaults for what is absent or unusable.
 * LoadOrCreate handles the file and the parsing; FromJson starts from default settings and
 * overwrites a field only after its value passes a check. A rejected value adds a line to the
 * warnings list, which LoadOrCreate logs with the path, and the other fields keep what was read.
 * Text that does not parse costs the whole set. FromJson itself does not log, so any other caller
 * has to look at the list.
 */
#include "platform/shell/ShellSettings.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace shell {

using nlohmann::json;

namespace {

// Reads a non-empty string at j[key] into `out` when present; a bad value keeps the default and warns.
void ReadText(const json& j, const char* section, const char* key, std::string& out,
              std::vector<std::string>& w, bool (*valid)(const std::string&) = nullptr) {
    if (!j.contains(key))
        return;
    const json& v = j[key];
    // The type test comes first because get<std::string>() throws on other types; valid sees only
    // non-empty text.
    if (v.is_string() && !v.get<std::string>().empty() && (!valid || valid(v.get<std::string>()))) {
        out = v.get<std::string>();
    } else {
        w.push_back(std::string(section) + "." + key +
                    (valid ? " must be HOST:PORT" : " must be a non-empty string"));
    }
}

}  // namespace

bool IsServerAddress(const std::string& address) {
    const size_t colon = address.rfind(':');
    // The last colon splits host from port, and both sides need text. At most five digits may
    // follow: "h:65535" has its colon at 1 and 7 characters, and 1 + 6 < 7 is false, but a sixth
    // digit makes 7 < 8 true. Five digits also keep port below 100000, well inside an int.
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size() || colon + 6 < address.size())
        return false;
    int port = 0;
    for (size_t i = colon + 1; i < address.size(); ++i) {
        if (address[i] < '0' || address[i] > '9')
            return false;
        port = port * 10 + (address[i] - '0');
    }
    // Five digits can still be too much: 70000 is refused here, as is port 0.
    return port >= 1 && port <= 65535;
}

ShellSettings ShellSettings::FromJson(const json& j, std::vector<std::string>& w) {
    ShellSettings s;
    if (!j.is_object()) {
        w.push_back("the settings must be a JSON object");
        return s;
    }
    if (j.contains("profile")) {
        const json& p = j["profile"];
        if (!p.is_object()) {
            w.push_back("profile must be an object");
        } else {
            if (p.contains("displayName")) {
                if (p["displayName"].is_string() && !p["displayName"].get<std::string>().empty()) {
                    s.profile.displayName = p["displayName"].get<std::string>();
                } else {
                    w.push_back("profile.displayName must be a non-empty string");
                }
            }
            if (p.contains("avatar")) {
                // The lambda runs only for a string, so its get cannot throw. Names must match
                // exactly: "avatar_7" passes, "avatar_07" and "avatar_16" do not.
                const bool known = p["avatar"].is_string() && [&] {
                    const std::string a = p["avatar"].get<std::string>();
                    for (int i = 0; i < 16; ++i) {
                        if (a == "avatar_" + std::to_string(i)) {
                            return true;
                        }
                    }
                    return false;
                }();
                if (known) {
                    s.avatar = p["avatar"].get<std::string>();
                } else {
                    w.push_back("profile.avatar must be one of avatar_0 to avatar_15");
                }
            }
            if (p.contains("startCoins")) {
                // A number written with a decimal point, such as 5000.0, is not an integer to the
                // library and is refused too.
                if (p["startCoins"].is_number_integer() && p["startCoins"].get<int64_t>() >= 0) {
                    s.profile.startCoins = p["startCoins"].get<int64_t>();
                } else {
                    w.push_back("profile.startCoins must be a whole number of at least 0");
                }
            }
        }
    }
    if (j.contains("ads")) {
        s.ads = adnet::AdSettings::FromJson(j["ads"], w);
    }
    // The warning is given here; the tests below then skip such a section, which leaves its
    // defaults.
    for (const char* section : {"room", "app"}) {
        if (j.contains(section) && !j[section].is_object()) {
            w.push_back(std::string(section) + " must be an object");
        }
    }
    if (j.contains("room") && j["room"].is_object()) {
        ReadText(j["room"], "room", "server", s.room.server, w, IsServerAddress);
        ReadText(j["room"], "room", "appId", s.room.appId, w);
    }
    if (j.contains("app") && j["app"].is_object()) {
        ReadText(j["app"], "app", "productName", s.app.productName, w);
        ReadText(j["app"], "app", "storePage", s.app.storePage, w);
    }
    if (j.contains("backend")) {
        const json& b = j["backend"];
        if (!b.is_object()) {
            w.push_back("backend must be an object");
        } else if (b.contains("url")) {
            // Unlike the ReadText fields, an empty string is accepted. rfind with position 0 can
            // match only at the start, so it works as a prefix test.
            const bool ok = b["url"].is_string() && (b["url"].get<std::string>().empty() ||
                                                     b["url"].get<std::string>().rfind("http://", 0) == 0 ||
                                                     b["url"].get<std::string>().rfind("https://", 0) == 0);
            if (ok) {
                s.backendUrl = b["url"].get<std::string>();
            } else {
                w.push_back("backend.url must be empty or an http:// or https:// address");
            }
        }
    }
    return s;
}

json ShellSettings::ToJson() const {
    return json{
        {"profile",
         {{"displayName", profile.displayName}, {"startCoins", profile.startCoins}, {"avatar", avatar}}},
        {"ads", ads.ToJson()},
        {"room", {{"server", room.server}, {"appId", room.appId}}},
        {"app", {{"productName", app.productName}, {"storePage", app.storePage}}}};
    return json{{"profile", {{"displayName", profile.displayName}, {"startCoins", profile.startCoins}}},
                {"ads", ads.ToJson()},
                {"backend", {{"url", backendUrl}}}};
}

ShellSettings ShellSettings::LoadOrCreate(const std::string& path) {
    std::error_code ec;
    // With ec given, exists does not throw; an error reads as false and is handled like a missing
    // file.
    if (!std::filesystem::exists(path, ec)) {
        ShellSettings defaults;
        if (!engine::WriteFileAtomically(path, defaults.ToJson().dump(2) + "\n")) {
            engine::Log::Warning("Settings: cannot write the defaults to " + path);
        }
        return defaults;
    }
    std::optional<std::string> text = engine::ReadWholeFile(path);
    // The false turns parse errors into a discarded value instead of an exception. A file that
    // could not be read becomes a null, which is not discarded, so text is tested as well.
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (!text || j.is_discarded()) {
        engine::Log::Error("Settings: " + path + " is not valid JSON; using the default settings");
        // The file is not rewritten, so its contents can still be corrected by hand.
        return ShellSettings{};
    }
    std::vector<std::string> warnings;
    ShellSettings s = FromJson(j, warnings);
    for (const std::string& w : warnings) {
        engine::Log::Warning("Settings: " + path + ": " + w + "; using the default");
    }
    return s;
}

}  // namespace shell
