/*
 * Turns the layering blocks of a README into a rule set and answers two lookups on it: the folder
 * a path falls under and the library that claims a header. ParseRules goes line by line and
 * collects mistakes instead of stopping at the first, so one run can report several. Names on the
 * right of a rule are checked only after the last line, because a folder may be named before its
 * own rule appears. FolderOf and LibraryOf then read the folder map and library list that parsing
 * filled, and change neither.
 */
#include "tests/layering/LayeringRules.h"

#include <cctype>
#include <sstream>

namespace layering {
namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Inner slashes are fine, so server/backend passes. An outer slash is refused because FolderOf
// adds its own when it compares: "base/" would look for "base//". The cast is needed because
// isalnum is undefined for negative char values.
bool IsFolderName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') {
        return false;
    }
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Greedy matching that returns only to the latest star, letting it swallow one more character each
// time. For "*.h" on "a.b.h" the first dot matches but 'b' is not 'h', so the search resumes at
// index 2 and succeeds with the second dot. A star also matches nothing, and runs across slashes.
bool GlobMatch(const std::string& pattern, const std::string& text) {
    std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest, so "lib*" accepts "lib".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string LayeringRules::FolderOf(const std::string& path) const {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string best;
    for (const auto& [folder, rule] : folders) {
        // The added slash keeps server/backends out of server/backend, and rfind from position 0
        // can only find a prefix.
        const bool holds = dir == folder || dir.rfind(folder + "/", 0) == 0;
        if (holds && folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

// The first library in README order wins when patterns overlap. The pointer leads into thirdParty,
// so it lasts only as long as that vector is neither changed nor destroyed.
const ThirdParty* LayeringRules::LibraryOf(const std::string& header) const {
    for (const ThirdParty& library : thirdParty) {
        for (const std::string& pattern : library.patterns) {
            if (GlobMatch(pattern, header)) {
                return &library;
            }
        }
    }
    return nullptr;
}

LayeringRules ParseRules(const std::string& readme, std::vector<std::string>& errors) {
    LayeringRules rules;
    std::map<std::string, int> ruleLine;
    std::vector<std::pair<int, std::string>> named;  // folders named on the right, to check at the end
    std::istringstream in(readme);
    bool inBlock = false;
    // Points into rules.folders; a std::map keeps its elements in place while others are added, so
    // the pointer stays valid.
    FolderRule* lastRule = nullptr;  // an indented line goes on naming folders for it
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string where = "README.md:" + std::to_string(number) + ": ";
        const std::vector<std::string> fence = Words(line);
        if (!fence.empty() && fence[0].rfind("```", 0) == 0) {
            // Inside a block any fence closes it; outside, only the exact layering fence opens
            // one.
            inBlock = !inBlock && fence[0] == "```layering";
            lastRule = nullptr;
            continue;
        }
        if (!inBlock) {
            continue;
        }
        const std::string text = line.substr(0, line.find('#'));
        const std::vector<std::string> words = Words(text);
        if (words.empty()) {
            continue;
        }
        const bool continues = std::isspace(static_cast<unsigned char>(line.front())) && lastRule != nullptr;
        if (continues && text.find("->") == std::string::npos) {
            for (const std::string& target : words) {
                lastRule->may.insert(target);
                named.emplace_back(number, target);
            }
            continue;
        }
        // From here on the line is no continuation, so a faulty one also cuts its indented
        // followers off from the rule above.
        lastRule = nullptr;
        if (const std::size_t arrow = text.find("->"); arrow != std::string::npos) {
            const std::vector<std::string> left = Words(text.substr(0, arrow));
            if (left.size() != 1 || !IsFolderName(left[0])) {
                errors.push_back(where + "a rule starts with one folder: \"" + line + "\"");
                continue;
            }
            if (ruleLine.count(left[0])) {
                errors.push_back(where + left[0] + " already has a rule, on line " +
                                 std::to_string(ruleLine[left[0]]));
                continue;
            }
            ruleLine[left[0]] = number;
            // The entry is made even when nothing follows the arrow: "base ->" is a rule that
            // names no folder, and it makes base known to the final check.
            FolderRule& rule = rules.folders[left[0]];
            lastRule = &rule;
            for (const std::string& target : Words(text.substr(arrow + 2))) {
                if (target == "*") {
                    rule.anything = true;
                } else {
                    rule.may.insert(target);
                    named.emplace_back(number, target);
                }
            }
        } else if (words.size() >= 2 && words[1].front() == '<') {
            ThirdParty library{words[0], {}, {}};
            std::size_t i = 1;
            for (; i < words.size() && words[i].front() == '<'; ++i) {
                if (words[i].size() < 3 || words[i].back() != '>') {
                    errors.push_back(where + "a header is written <name>: \"" + words[i] + "\"");
                }
                library.patterns.push_back(words[i].substr(1, words[i].size() - 2));
            }
            for (; i < words.size(); ++i) {
                library.folders.insert(words[i]);
                named.emplace_back(number, words[i]);
            }
            rules.thirdParty.push_back(library);
        } else {
            errors.push_back(where +
                             "neither \"FOLDER -> FOLDER...\" nor \"LIBRARY <HEADER>... FOLDER...\": \"" +
                             line + "\"");
        }
    }
    for (const auto& [line, folder] : named) {
        if (!rules.folders.count(folder)) {
            errors.push_back("README.md:" + std::to_string(line) + ": " + folder + " has no rule of its own");
        }
    }
    if (rules.folders.empty()) {
        errors.push_back("README.md has no ```layering block with folder rules");
    }
    return rules;
}

}  // namespace layering
