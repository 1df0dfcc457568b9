/*
 * Keeps typed key-value pairs in one store shared by the whole process and mirrors them to a JSON
 * file. Open replaces the contents of the store from disk, the getters read memory only, and the
 * setters and deletes change the map and then rewrite the whole file through Save. The type tag
 * that Serialize writes is what ReadEntry uses to restore the same variant alternative, so the two
 * must change together.
 */
#include "platform/engine/Preferences.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// An empty path means Open has not been called, which Save takes as memory only.
struct Store {
    std::string path;
    std::map<std::string, Preferences::Value> values;
};

Store& TheStore() {
    // Built on first call, so the store exists even when it is used during static initialisation
    // elsewhere.
    static Store store;
    return store;
}

}  // namespace

namespace {

// One stored entry, {"type": "int"|"float"|"string", "value": ...}; nothing when it is not of that form.
std::optional<Preferences::Value> ReadEntry(const nlohmann::json& entry) {
    // The order matters: operator[] on a const json requires the key to exist, so contains is
    // tested first.
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") ||
        !entry["type"].is_string()) {
        return std::nullopt;
    }
    const std::string type = entry["type"];
    const nlohmann::json& value = entry["value"];
    if (type == "int" && value.is_number_integer()) {
        return value.get<int>();
    }
    // Whole numbers pass too, so {"type": "float", "value": 2} loads as 2.0f, while 2.5 tagged
    // "int" is rejected above.
    if (type == "float" && value.is_number()) {
        return value.get<float>();
    }
    if (type == "string" && value.is_string()) {
        return value.get<std::string>();
    }
    return std::nullopt;
}

// The file as it was, beside it, before the next change overwrites it.
std::string KeepCopy(const std::string& path, const std::string& text) {
    // The name is fixed, so a copy kept earlier is replaced. A failure is returned as text and
    // ends up in the caller's one log line.
    const std::string copy = path + ".bad";
    if (!WriteFileAtomically(copy, text)) {
        return "could not keep a copy at " + copy;
    }
    return "the file as it was is kept at " + copy;
}

}  // namespace

void Preferences::Open(const std::string& path) {
    Store& s = TheStore();
    s.path = path;
    // Cleared before reading, so opening a path with no file does not keep the values of the
    // previous one.
    s.values.clear();
    auto text = ReadWholeFile(path);
    // Nothing is logged here. The path is already set, so the first change writes the file.
    if (!text) {
        return;
    }
    // The false argument turns parse exceptions off; bad syntax yields a discarded value instead.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("preferences file " + path + " is unreadable, starting empty; " + KeepCopy(path, *text));
        return;
    }
    std::string dropped;
    for (auto& [key, entry] : json.items()) {
        if (auto value = ReadEntry(entry)) {
            s.values[key] = *value;
        } else {
            dropped += (dropped.empty() ? "\"" : ", \"") + key + "\"";
        }
    }
    if (!dropped.empty()) {
        Log::Error("preferences file " + path + " has bad entries (" + dropped + "), kept the others; " +
                   KeepCopy(path, *text));
    }
}

const std::string& Preferences::Path() {
    return TheStore().path;
}

int Preferences::GetInt(const std::string& key, int fallback) {
    auto& v = TheStore().values;
    auto it = v.find(key);
    // There is no conversion between types: after SetFloat("volume", 1), GetInt("volume", 7)
    // returns 7.
    if (it == v.end() || !std::holds_alternative<int>(it->second)) {
        return fallback;
    }
    return std::get<int>(it->second);
}

float Preferences::GetFloat(const std::string& key, float fallback) {
    auto& v = TheStore().values;
    auto it = v.find(key);
    if (it == v.end() || !std::holds_alternative<float>(it->second)) {
        return fallback;
    }
    return std::get<float>(it->second);
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) {
    auto& v = TheStore().values;
    auto it = v.find(key);
    if (it == v.end() || !std::holds_alternative<std::string>(it->second)) {
        return fallback;
    }
    return std::get<std::string>(it->second);
}

bool Preferences::HasKey(const std::string& key) {
    // The type is not looked at, so a getter of another type can still return its fallback for
    // this key.
    return TheStore().values.count(key) > 0;
}

void Preferences::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

void Preferences::DeleteKey(const std::string& key) {
    TheStore().values.erase(key);
    Save();
}

void Preferences::DeleteAll() {
    TheStore().values.clear();
    Save();
}

void Preferences::Set(const std::string& key, Value value) {
    // The new value also replaces the type the key had before.
    TheStore().values[key] = std::move(value);
    Save();
}

std::string Preferences::Serialize() {
    // Starting from an object makes an empty store dump as {} and not null, which Open would
    // reject.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : TheStore().values) {
        if (std::holds_alternative<int>(value)) {
            json[key] = {{"type", "int"}, {"value", std::get<int>(value)}};
        } else if (std::holds_alternative<float>(value)) {
            json[key] = {{"type", "float"}, {"value", std::get<float>(value)}};
        } else {
            json[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    return json.dump(2);
}

void Preferences::Save() {
    const std::string& path = TheStore().path;
    if (path.empty()) {
        return;  // an unopened store lives in memory only (unit tests)
    }
    // On failure the change stays in memory, and the next change tries to write the whole map
    // again.
    if (!WriteFileAtomically(path, Serialize())) {
        Log::Error("cannot write preferences file " + path);
    }
}

}  // namespace engine
