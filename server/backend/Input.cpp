#include "server/backend/Input.h"

#include <arpa/inet.h>

#include <charconv>
#include <set>
#include <vector>

#include "server/backend/ApiError.h"

namespace backend {

using nlohmann::json;

namespace {

// Parses `body` like json::parse, and names in `duplicate` the first key that an object holds twice (the
// parser alone would keep the last one, so two readers of one body could see two different requests).
json ParseNoting(const std::string& body, std::string& duplicate) {
    std::vector<std::set<std::string>> open;
    json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == json::parse_event_t::object_end && !open.empty()) {
            open.pop_back();
        } else if (event == json::parse_event_t::key && !open.empty() &&
                   !open.back().insert(parsed.get<std::string>()).second && duplicate.empty()) {
            duplicate = parsed.get<std::string>();
        }
        return true;
    };
    return json::parse(body, check, false);
}

void ThrowDuplicate(const std::string& key) {
    // The key may be anything the client sent: shown as JSON, so it cannot break the message.
    throw ApiError(400, "duplicate-key",
                   "the key " + json(key).dump(-1, ' ', false, json::error_handler_t::replace) +
                       " appears twice in one object");
}

}  // namespace

void RefuseDuplicateKeys(const std::string& body) {
    std::string duplicate;
    (void)ParseNoting(body, duplicate);
    if (!duplicate.empty()) {
        ThrowDuplicate(duplicate);
    }
}

json ParseObject(const std::string& body) {
    std::string duplicate;
    json value = ParseNoting(body, duplicate);
    if (!duplicate.empty()) {
        ThrowDuplicate(duplicate);
    }
    if (value.is_discarded()) {
        throw ApiError(400, "malformed-json", "the body is not valid JSON");
    }
    if (!value.is_object()) {
        throw ApiError(400, "not-an-object", "the body must be a JSON object");
    }
    return value;
}

// Compares names only: a key that is allowed but absent passes here and is left to the member
// readers. An empty object passes with any list.
void OnlyKeys(const json& object, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* a : allowed) {
            // `key` is a std::string, so this compares the characters and not the pointers.
            known = known || key == a;
        }
        if (!known) {
            throw ApiError(400, "unknown-key", "unknown key \"" + key + "\"");
        }
    }
}

// Sizes are in bytes, not characters: "é" in UTF-8 counts as 2. Both bounds are inclusive, and a
// minSize of 0 lets an empty text through.
void CheckText(const std::string& text, const std::string& what, size_t minSize, size_t maxSize) {
    if (text.size() < minSize || text.size() > maxSize) {
        throw ApiError(
            400, "bad-value",
            what + " must be " + std::to_string(minSize) + " to " + std::to_string(maxSize) + " bytes");
    }
    // The bytes are read as unsigned because, where char is signed, a UTF-8 byte such as 0xC3
    // would be negative, fall below 0x20 and be refused as a control character. Tabs and line
    // breaks are refused too.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            throw ApiError(400, "bad-value", what + " holds a control character");
        }
    }
    // A text that is not UTF-8 would be refused later by PostgreSQL or by the JSON writer.
    try {
        (void)json(text).dump();
    } catch (const json::exception&) {
        throw ApiError(400, "bad-value", what + " is not UTF-8");
    }
}

std::string StringMember(const json& object, const char* key, size_t minSize, size_t maxSize) {
    auto it = object.find(key);
    if (it == object.end()) {
        throw ApiError(400, "missing-key", std::string("missing key \"") + key + "\"");
    }
    if (!it->is_string()) {
        throw ApiError(400, "wrong-type", std::string("\"") + key + "\" must be a string");
    }
    std::string text = it->get<std::string>();
    CheckText(text, std::string("\"") + key + "\"", minSize, maxSize);
    return text;
}

// Only an absent key gives nothing. A key that is present with null or another type that is not a
// string still fails as "wrong-type" in StringMember.
std::optional<std::string> OptionalString(const json& object, const char* key, size_t minSize,
                                          size_t maxSize) {
    if (!object.contains(key)) {
        return std::nullopt;
    }
    return StringMember(object, key, minSize, maxSize);
}

int64_t IntMember(const json& object, const char* key, int64_t min, int64_t max) {
    auto it = object.find(key);
    if (it == object.end()) {
        throw ApiError(400, "missing-key", std::string("missing key \"") + key + "\"");
    }
    // True for signed and unsigned JSON integers, but not for 5.0, which the parser stores as a
    // float.
    if (!it->is_number_integer()) {
        throw ApiError(400, "wrong-type", std::string("\"") + key + "\" must be a whole number");
    }
    // This has to come before the conversion to int64_t: 18446744073709551615 would turn into -1
    // there and could pass a range that includes negative numbers.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) {
        throw ApiError(400, "out-of-range", std::string("\"") + key + "\" is out of range");
    }
    const int64_t n = it->get<int64_t>();
    if (n < min || n > max) {
        throw ApiError(
            400, "out-of-range",
            std::string("\"") + key + "\" must be " + std::to_string(min) + " to " + std::to_string(max));
    }
    return n;
}

void CheckId(const std::string& id, const std::string& what) {
    // An empty id has to be refused here, since the loop below would run zero times and find
    // nothing wrong.
    bool ok = !id.empty() && id.size() <= 128;
    for (char c : id) {
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == ':' || c == '-');
    }
    if (!ok) {
        throw ApiError(400, "bad-value", what + " must be 1 to 128 of A-Z a-z 0-9 . _ : -");
    }
}

std::string AddressGroup(const std::string& address) {
    unsigned char bytes[16];
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
        return address;
    }
    std::fill(bytes + 8, bytes + 16, 0);
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

// The fallback is returned as it is, without a check against min and max. A parameter that is
// present but empty is an error and does not get the fallback.
int64_t QueryInt(const std::map<std::string, std::string>& query, const char* name, int64_t fallback,
                 int64_t min, int64_t max) {
    auto it = query.find(name);
    if (it == query.end()) {
        return fallback;
    }
    const std::string& text = it->second;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is caught
    // only by comparing `end`. It takes a leading minus but no plus sign or space, and reports
    // overflow through `ec`.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < min || n > max) {
        throw ApiError(400, "bad-parameter",
                       std::string("\"") + name + "\" must be a whole number from " + std::to_string(min) +
                           " to " + std::to_string(max));
    }
    return n;
}

}  // namespace backend
