#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/layering/LayeringRules.h"

namespace layering {

// An include edge let through for a while: `file` may include from `folder` though the rules forbid it.
struct Exception {
    std::string file;
    std::string folder;
};

// Checks every #include of the C++ sources under `root` against the rules: a quoted include must name a file
// of the tree in the file's own folder or in one its rule allows; a third-party header may be seen, directly
// or through project headers, only by the folders its library names. Returns one line per fault, naming the
// file and line. An exception that no longer matches anything is a fault too, so it is removed in time.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const LayeringRules& rules,
                                       const std::vector<Exception>& exceptions = {});

}  // namespace layering
