#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace backend {

// Checks of a request's input; each throws an ApiError (400) that names what is wrong.

// The body as a JSON object; an object that holds one key twice is refused.
nlohmann::json ParseObject(const std::string& body);
// Refuses a body in which an object holds one key twice (any JSON; a body that is no JSON passes).
void RefuseDuplicateKeys(const std::string& body);
// Every member of `object` is one of `allowed`.
void OnlyKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed);
// A required string member of `minSize` to `maxSize` bytes without control characters.
std::string StringMember(const nlohmann::json& object, const char* key, size_t minSize, size_t maxSize);
std::optional<std::string> OptionalString(const nlohmann::json& object, const char* key, size_t minSize,
                                          size_t maxSize);
// A required whole number in [min, max] (a JSON integer, not a float or a string).
int64_t IntMember(const nlohmann::json& object, const char* key, int64_t min, int64_t max);
// A text of `minSize` to `maxSize` bytes without control characters; `what` names it in the error.
void CheckText(const std::string& text, const std::string& what, size_t minSize, size_t maxSize);
// A request or match id: 1 to 128 of A-Z a-z 0-9 . _ : -
void CheckId(const std::string& id, const std::string& what);
// What the per-address limits count a remote address as: an IPv4 address itself, an IPv6 address its /64
// (one household's or one host's network: anyone holding one holds all of its addresses).
std::string AddressGroup(const std::string& address);
// A whole decimal number in a query parameter.
int64_t QueryInt(const std::map<std::string, std::string>& query, const char* name, int64_t fallback,
                 int64_t min, int64_t max);

}  // namespace backend
