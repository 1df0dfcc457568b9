#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace layering {

// What the files of one folder may include besides their own folder.
struct FolderRule {
    bool anything = false;
    std::set<std::string> may;  // folders
};

// A third-party library: the headers that are its, and the only folders that may see them.
struct ThirdParty {
    std::string name;
    std::vector<std::string> patterns;  // include names, '*' matching any run of characters
    std::set<std::string> folders;
};

struct LayeringRules {
    std::map<std::string, FolderRule> folders;
    std::vector<ThirdParty> thirdParty;

    // The folder a file belongs to: the longest folder with a rule that holds it; empty when none does.
    std::string FolderOf(const std::string& path) const;
    // The library an angle-bracket include belongs to; nullptr for the standard library and the free ones.
    const ThirdParty* LibraryOf(const std::string& header) const;
};

// Reads the rules from the ```layering blocks of a README. Lines are "FOLDER -> FOLDER..." ("*" for anything;
// an indented line names more folders for the rule above it) and "LIBRARY <HEADER>... FOLDER..."; "#" starts
// a comment. Each mistake goes into `errors`, naming its line.
LayeringRules ParseRules(const std::string& readme, std::vector<std::string>& errors);

bool GlobMatch(const std::string& pattern, const std::string& text);

}  // namespace layering
