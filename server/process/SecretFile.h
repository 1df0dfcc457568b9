#pragma once

#include <cstddef>
#include <string>

namespace server::process {

// A secret from its file (what: its name in messages), without the line end: never built in and never logged;
// false with why when there is none of at least minBytes. Warns when others than its owner may read the file.
bool ReadSecretFile(const std::string& path, const std::string& what, std::size_t minBytes,
                    std::string* secret, std::string* why);

}  // namespace server::process
