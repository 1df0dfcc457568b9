#pragma once

#include <string>
#include <vector>

namespace adnet {

// One house ad: a picture (a sprite name), a headline, a line of text, where a click leads.
struct HouseAd {
    std::string id;
    std::string sprite;
    std::string headline;
    std::string body;
    std::string url;
};

// The ads a house network can serve, from a JSON file ({"ads": [{"id", "sprite", "headline", "body",
// "url"}]}).
class HouseAdInventory {
public:
    // Loads the file; a missing or malformed file is logged and leaves the built-in pair of ads.
    static HouseAdInventory Load(const std::string& path);
    static HouseAdInventory BuiltIn();
    static std::string DefaultPath();

    const std::vector<HouseAd>& ads() const { return ads_; }
    bool empty() const { return ads_.empty(); }

private:
    std::vector<HouseAd> ads_;
};

}  // namespace adnet
