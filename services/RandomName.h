#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

// Hands out distinct random names from a list, one name per line of a text resource. One instance lives
// across scene loads; later copies remove themselves.
class RandomName : public engine::Component {
public:
    static inline RandomName* Instance = nullptr;

    // The resource's text, one name per line (scene data).
    std::string nameListFile;
    std::vector<std::string> nameList;

    // The lines of `text`, split at every line feed; an empty piece after a final line feed counts too.
    static std::vector<std::string> SplitLines(const std::string& text);

    // `namesCount` different names in draw order; never more than the list holds distinct entries.
    std::vector<std::string> GetNames(int namesCount) const;

    const char* TypeName() const override { return "RandomName"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnDestroy() override;
};
