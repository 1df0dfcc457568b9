#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

// The key-value preference store (int, float, string). Every change is written at once, atomically, to one
// JSON file under the user's data directory.
class Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    // Opens the store at `path`; an unreadable or corrupt file is logged and treated as empty.
    static void Open(const std::string& path);
    static const std::string& Path();

    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static bool HasKey(const std::string& key);

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static std::string Serialize();

private:
    static void Set(const std::string& key, Value value);
    static void Save();
};

}  // namespace engine
