/*
 * Takes query strings apart in two stages: the raw parameters are split first and values are
 * decoded afterwards. That order lets an encoded separator be part of a value, since it becomes a
 * plain character only once the splitting is done. Malformed escapes are reported as an empty
 * optional and never passed through as text.
 */
#include "server/backend/Query.h"

namespace backend {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits have to lie inside the text: in "%4" the index i + 2 equals the size, so
            // the escape is cut short and refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The resulting bytes are not checked, so
            // "%00" yields a zero byte and the output need not be UTF-8.
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::map<std::string, std::string> RawQueryParameters(std::string_view query) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const std::string_view pair = query.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first '=' separates, so "q=a=b" has the value "a=b". A name without '='
            // gets an empty value, just like "q=". Names are stored undecoded.
            const size_t eq = pair.find('=');
            const std::string_view name = pair.substr(0, eq);
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
            out.emplace(std::string(name), std::string(value));
        }
        // After the last pair this is one past the size, which ends the loop.
        start = end + 1;
    }
    return out;
}

std::optional<std::vector<std::string>> DecodeList(std::string_view raw, char separator) {
    std::vector<std::string> out;
    if (raw.empty()) {
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t end = raw.find(separator, start);
        if (end == std::string_view::npos) {
            end = raw.size();
        }
        // With ',' as separator, "a%2Cb,c" gives the two pieces "a,b" and "c".
        auto piece = PercentDecode(raw.substr(start, end - start));
        if (!piece) {
            return std::nullopt;
        }
        out.push_back(std::move(*piece));
        // Tested after the piece is stored, so a trailing separator counts: "a," gives "a" and an
        // empty piece.
        if (end == raw.size()) {
            return out;
        }
        start = end + 1;
    }
}

}  // namespace backend
