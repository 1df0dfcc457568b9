#include "server/backend/Paging.h"

#include <charconv>
#include <limits>

#include "server/backend/ApiError.h"
#include "server/backend/Input.h"
#include "server/backend/Query.h"

namespace backend {

Page ReadPage(const std::map<std::string, std::string>& query, bool newestByDefault) {
    Page page;
    page.newest = newestByDefault;
    if (auto it = query.find("order"); it != query.end()) {
        if (it->second != "newest" && it->second != "oldest") {
            throw ApiError(400, "bad-parameter", "\"order\" is newest or oldest");
        }
        page.newest = it->second == "newest";
    }
    if (auto it = query.find("after"); it != query.end()) {
        const auto decoded = PercentDecode(it->second);
        if (!decoded || decoded->empty() || decoded->size() > 64) {
            throw ApiError(400, "bad-parameter", "\"after\" is the \"next\" of the page before");
        }
        page.after = *decoded;
    }
    page.max = QueryInt(query, "max", 100, 1, 500);
    return page;
}

int64_t AfterId(const Page& page) {
    if (page.after.empty()) {
        return page.newest ? std::numeric_limits<int64_t>::max() : 0;
    }
    int64_t id = 0;
    const char* end = page.after.data() + page.after.size();
    auto [at, ec] = std::from_chars(page.after.data(), end, id);
    if (ec != std::errc() || at != end || id < 0) {
        throw ApiError(400, "bad-parameter", "\"after\" is the \"next\" of the page before");
    }
    return id;
}

}  // namespace backend
