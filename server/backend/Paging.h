#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace backend {

// One page of an operator's list, read from the query: `order` (oldest or newest first), `after` (the key of
// the last row of the page before, as the previous answer's "next" gave it) and `max` (rows on the page).
// Pages follow the rows' keys, not an offset, so rows decided or added meanwhile never shift one out of view.
struct Page {
    bool newest = false;
    std::string after;  // empty: the first page
    int64_t max = 100;

    // The comparison and order of a list keyed by one column, for "... WHERE <Where> ORDER BY <Order>".
    const char* Before() const { return newest ? "<" : ">"; }
    const char* Direction() const { return newest ? "DESC" : "ASC"; }
};

Page ReadPage(const std::map<std::string, std::string>& query, bool newestByDefault);

// A whole-number key from `after` (the first page: the lowest or highest there is).
int64_t AfterId(const Page& page);

}  // namespace backend
