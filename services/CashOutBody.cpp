#include "services/CashOutBody.h"

#include <nlohmann/json.hpp>

namespace {

std::string Quoted(const std::string& text) {
    // Bytes that are not UTF-8 become U+FFFD rather than stopping the request.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string CashOutBody(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string body = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) {
            body += "\n,";
        }
        body += Quoted(members[i].first) + ":" + Quoted(members[i].second);
    }
    return body + "\n}";
}
