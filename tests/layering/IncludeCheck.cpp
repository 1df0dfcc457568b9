/*
 * Compares the include lines of a source tree with folder rules and returns each breach as a line
 * of text. It first parses the files into a map keyed by path relative to the root, then judges
 * quoted includes against the rules and exceptions, then reports exceptions that let nothing
 * through. Last it follows quoted includes from file to file to learn which third-party headers
 * each file sees. Include targets are written in the same form as the map's keys, so one can be
 * looked up as the other.
 */
#include "tests/layering/IncludeCheck.h"

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace layering {
namespace {

namespace fs = std::filesystem;

struct Include {
    int line;
    bool quoted;
    std::string name;
    std::string target;  // quoted: the file of the tree it names, relative to the root; empty when none
};

struct Source {
    // The folder whose rule covers the file. It is empty when no rule does; such a file is
    // reported once per directory and skipped by the later passes.
    std::string folder;
    std::vector<Include> includes;
};

bool IsSource(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Every C++ file of the tree, relative to the root, leaving out hidden folders and build folders.
std::vector<std::string> SourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // A CMakeCache.txt inside a folder marks it as a build folder, whatever its name.
        if (it->is_directory() && (name.front() == '.' || fs::exists(it->path() / "CMakeCache.txt"))) {
            // Only keeps the iterator from going down into this folder; the walk continues with
            // the next entry beside it.
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && IsSource(it->path())) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    return files;
}

std::vector<Include> ReadIncludes(const fs::path& root, const std::string& file) {
    // Matches line by line without evaluating conditions, so an include inside an #if counts
    // either way. Group 1 is the opening mark, which tells quoted from angle includes, and group 2
    // the name.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(root / file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) {
            continue;
        }
        Include inc{number, m[1] == "\"", m[2], ""};
        if (inc.quoted) {
            // Project includes are written from the top folder; a name beside the including file also works.
            const fs::path beside = fs::path(file).parent_path() / inc.name;
            if (fs::is_regular_file(root / inc.name)) {
                // Normalising turns "a/../b/c.h" into "b/c.h", the form SourceFiles produces.
                // Without it the same file would have several names and lookups would miss it.
                inc.target = fs::path(inc.name).lexically_normal().generic_string();
            } else if (fs::is_regular_file(root / beside)) {
                inc.target = beside.lexically_normal().generic_string();
            }
        }
        includes.push_back(inc);
    }
    return includes;
}

// Gives the words in sorted order with blanks between them, or a phrase that still reads well
// after "may include" when there are none.
std::string Join(const std::set<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        out += (out.empty() ? "" : " ") + w;
    }
    return out.empty() ? "nothing of the project" : out;
}

}  // namespace

std::vector<std::string> CheckIncludes(const fs::path& root, const LayeringRules& rules,
                                       const std::vector<Exception>& exceptions) {
    std::vector<std::string> faults;
    std::map<std::string, Source> sources;
    std::set<std::string> unruled;
    for (const std::string& file : SourceFiles(root)) {
        Source& source = sources[file];
        source.folder = rules.FolderOf(file);
        source.includes = ReadIncludes(root, file);
        // insert reports whether the directory is new, so a directory without a rule gives one
        // fault, named after its first file, instead of one for each file.
        if (source.folder.empty() && unruled.insert(fs::path(file).parent_path().generic_string()).second) {
            faults.push_back(file + ": its folder has no rule in the README's ```layering block; add one");
        }
    }

    std::set<std::size_t> usedExceptions;
    for (const auto& [file, source] : sources) {
        if (source.folder.empty()) {
            continue;
        }
        // at throws for an unknown key, so FolderOf must return either an empty string or a folder
        // that has a rule.
        const FolderRule& rule = rules.folders.at(source.folder);
        for (const Include& inc : source.includes) {
            const std::string at = file + ":" + std::to_string(inc.line) + ": ";
            if (!inc.quoted) {
                continue;
            }
            if (inc.target.empty()) {
                faults.push_back(
                    at + "\"" + inc.name +
                    "\" is no file of the tree (project includes are written from the top folder)");
                continue;
            }
            // Empty when the target's directory has no rule. That never equals source.folder,
            // which is not empty here, and the message prints it as "?".
            const std::string to = rules.FolderOf(inc.target);
            if (rule.anything || to == source.folder || rule.may.count(to)) {
                continue;
            }
            bool excepted = false;
            // Goes through the whole list without stopping at a match, so a repeated exception is
            // marked as used too. One entry covers all includes from its file into its folder.
            for (std::size_t i = 0; i < exceptions.size(); ++i) {
                if (exceptions[i].file == file && exceptions[i].folder == to) {
                    usedExceptions.insert(i);
                    excepted = true;
                }
            }
            if (!excepted) {
                faults.push_back(at + "forbidden include " + source.folder + " -> " +
                                 (to.empty() ? "?" : to) + " (\"" + inc.name + "\"); " + source.folder +
                                 " may include " + Join(rule.may));
            }
        }
    }
    for (std::size_t i = 0; i < exceptions.size(); ++i) {
        // An exception counts as used only when it let a forbidden include through. If the rules
        // have come to allow that include, the loop above never reaches the exceptions, and the
        // entry is reported here.
        if (!usedExceptions.count(i)) {
            faults.push_back(exceptions[i].file + ": the exception for its include of " +
                             exceptions[i].folder + " is no longer needed; remove it");
        }
    }

    // Third-party headers each file sees: header -> the chain of includes that brings it in.
    std::map<std::string, std::map<std::string, std::string>> seen;
    std::set<std::string> visiting;
    // A std::function, because the lambda calls itself by name. The references it returns point
    // into seen, whose entries stay in place while the recursion adds others.
    std::function<const std::map<std::string, std::string>&(const std::string&)> Seen =
        [&](const std::string& file) -> const std::map<std::string, std::string>& {
        if (auto it = seen.find(file); it != seen.end() || visiting.count(file)) {
            return seen[file];  // an include cycle adds nothing new
        }
        visiting.insert(file);
        std::map<std::string, std::string> headers;
        for (const Include& inc : sources[file].includes) {
            const std::string at = file + ":" + std::to_string(inc.line);
            if (!inc.quoted) {
                // Only headers that belong to a listed library are collected, so the lookup in the
                // last loop always finds its library and needs no null check.
                if (rules.LibraryOf(inc.name)) {
                    headers.emplace(inc.name, at);
                }
            } else if (!inc.target.empty() && sources.count(inc.target)) {
                for (const auto& [header, chain] : Seen(inc.target)) {
                    headers.emplace(header, at + " -> " + chain);
                }
            }
        }
        visiting.erase(file);
        return seen[file] = headers;
    };
    for (const auto& [file, source] : sources) {
        // A folder that may include anything is exempt from the third-party rules as well.
        if (source.folder.empty() || rules.folders.at(source.folder).anything) {
            continue;
        }
        std::set<std::string> reported;
        for (const auto& [header, chain] : Seen(file)) {
            const ThirdParty* library = rules.LibraryOf(header);
            // The insert comes second, so a library is noted only when it is forbidden here;
            // further headers of it in the same file are then passed over.
            if (library->folders.count(source.folder) || !reported.insert(library->name).second) {
                continue;
            }
            // The part before the first arrow is the line in this file that starts the chain, and
            // it opens the fault. A direct include has no arrow; substr then takes the whole
            // chain, and the closing part about the route is left out.
            const std::size_t arrow = chain.find(" -> ");
            faults.push_back(chain.substr(0, arrow) + ": " + source.folder + " may not see <" + header +
                             "> of " + library->name + " (only " + Join(library->folders) + " may)" +
                             (arrow == std::string::npos ? "" : "; it comes through " + chain));
        }
    }
    return faults;
}

}  // namespace layering
