// The folder graph in the README's layout section holds for every #include of the tree, and the check itself
// catches the faults it exists for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layering/IncludeCheck.h"
#include "tests/layering/LayeringRules.h"
#include "tests/support/TempDir.h"

namespace layering {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing README shows up as ParseRules'
// error about having no layering block.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

TEST(LayeringTest, EveryIncludeOfTheTreeKeepsToTheReadmeGraph) {
    std::vector<std::string> errors;
    const LayeringRules rules = ParseRules(Slurp(fs::path(BG_SOURCE_DIR) / "README.md"), errors);
    // Stops here on a README mistake, since faults found with half-read rules would mislead.
    ASSERT_TRUE(errors.empty()) << Lines(errors);
    const std::vector<std::string> faults = CheckIncludes(BG_SOURCE_DIR, rules, {});
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// A small tree with its own README: a base folder, a game on it, and a wrapper of a third-party library.
class LayeringSmallTree : public ::testing::Test {
protected:
    // The README uses each form of line once or more: an empty right side, a continued rule, the
    // star and a library with two patterns. The files written after it keep to those rules, so a
    // test that adds one bad file can expect exactly one fault.
    void SetUp() override {
        Write("README.md",
              "# t\n\n```layering\n"
              "base   ->            # knows no one\n"
              "wrap   -> base\n"
              "game   -> base\n"
              "          wrap       # goes on naming folders for game\n"
              "tests  -> *\n"
              "Lib  <lib/*> <lib.h>   wrap\n"
              "```\n");
        Write("base/Base.h", "#pragma once\n#include <vector>\n");
        Write("wrap/Wrap.h", "#pragma once\n#include \"base/Base.h\"\n");
        Write("wrap/Wrap.cpp", "#include \"wrap/Wrap.h\"\n#include <lib/lib.h>\n");
        // "Local.h" names no folder, yet AKeptGraphPasses expects no fault for it: the file lies
        // beside Game.cpp.
        Write("game/Game.cpp", "#include \"base/Base.h\"\n#include \"wrap/Wrap.h\"\n#include \"Local.h\"\n");
        Write("game/Local.h", "#pragma once\n");
        // The Lib line names only wrap, so this include passes only if the star in the rule for
        // tests covers third-party headers as well.
        Write("tests/GameTest.cpp", "#include \"game/Local.h\"\n#include <lib.h>\n");
        // A build folder inside the tree is not read.
        Write("build/CMakeCache.txt", "");
        // Were it read, it would spoil the exact comparisons below: build has no rule in the
        // README and nowhere.h does not exist.
        Write("build/Generated.cpp", "#include \"game/Local.h\"\n#include \"nowhere.h\"\n");
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and
    // Check can read it at once. An existing file is overwritten.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir.path() / name).parent_path());
        std::ofstream(dir / name) << text;
    }

    // Reads the README and the tree afresh on each call, so it sees what a test has written or
    // removed since. EXPECT is used because gtest's ASSERT macros return without a value and do
    // not compile in a function that returns one.
    std::vector<std::string> Check(const std::vector<Exception>& exceptions = {}) {
        std::vector<std::string> errors;
        const LayeringRules rules = ParseRules(Slurp(dir / "README.md"), errors);
        EXPECT_TRUE(errors.empty()) << Lines(errors);
        return CheckIncludes(dir.path(), rules, exceptions);
    }

    // gtest builds a new fixture object for each test, so no test sees files another one added.
    testsupport::TempDir dir{"bg-layering"};
};

TEST_F(LayeringSmallTree, AKeptGraphPasses) {
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(LayeringSmallTree, EachFaultIsNamedWithItsFileLineAndEdge) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"upward include", "base/Up.h", "#pragma once\n\n#include \"game/Local.h\"\n",
         "base/Up.h:3: forbidden include base -> game (\"game/Local.h\"); base may include nothing of the "
         "project"},
        {"sideways include", "wrap/Side.cpp", "  #  include \"game/Local.h\"\n",
         "wrap/Side.cpp:1: forbidden include wrap -> game (\"game/Local.h\"); wrap may include base"},
        {"third-party header seen directly", "game/Direct.cpp", "#include <lib/lib.h>\n",
         "game/Direct.cpp:1: game may not see <lib/lib.h> of Lib (only wrap may)"},
        {"third-party header leaking through a header", "game/Leak.cpp",
         "#include \"base/Base.h\"\n#include \"wrap/Leaky.h\"\n",
         "game/Leak.cpp:2: game may not see <lib.h> of Lib (only wrap may); it comes through game/Leak.cpp:2 "
         "-> "
         "wrap/Leaky.h:2"},
        {"missing file", "game/Lost.cpp", "#include \"game/Gone.h\"\n",
         "game/Lost.cpp:1: \"game/Gone.h\" is no file of the tree (project includes are written from the top "
         "folder)"},
        {"folder without a rule", "extra/Tool.cpp", "#include <vector>\n",
         "extra/Tool.cpp: its folder has no rule in the README's ```layering block; add one"},
    };
    // Allowed by itself, because wrap may see Lib. It can therefore stay in the tree through all
    // the cases, and only game/Leak.cpp, which includes it from a folder that may not, turns it
    // into a fault.
    Write("wrap/Leaky.h", "#pragma once\n#include <lib.h>\n");
    for (const Case& c : cases) {
        Write(c.file, c.text);
        // Compares the whole list, so a second fault or a changed wording fails the case too.
        EXPECT_EQ(Check(), std::vector<std::string>{c.fault}) << c.name;
        // Without this the next case would find two faults instead of its own one.
        fs::remove(dir / c.file);
    }
}

TEST_F(LayeringSmallTree, AnExceptionLetsOneEdgeThroughUntilItIsNoLongerNeeded) {
    Write("base/Up.h", "#include \"game/Local.h\"\n");
    EXPECT_EQ(Check({{"base/Up.h", "game"}}), std::vector<std::string>{});
    // Two faults: the include of game is still forbidden, and the exception for wrap matches no
    // include, so it is reported as not needed.
    EXPECT_EQ(Check({{"base/Up.h", "wrap"}}).size(), 2u) << "an exception covers only its own edge";
    fs::remove(dir / "base/Up.h");
    // The file is gone but its exception is still passed in, and that alone is a fault, so stale
    // exceptions cannot pile up.
    EXPECT_EQ(Check({{"base/Up.h", "game"}}),
              std::vector<std::string>{
                  "base/Up.h: the exception for its include of game is no longer needed; remove it"});
}

TEST(LayeringRulesTest, MistakesInTheReadmeAreNamedByLine) {
    struct Case {
        const char* name;
        std::string readme;
        std::string error;
    };
    // Each README is built to give a single error. In the case with two folders on the left, "c
    // ->" is there so that the rules are not empty, which would add a second message; in the first
    // case the rule stands outside any block and is ignored.
    const std::vector<Case> cases = {
        {"no rules", "# t\n    a -> b\n", "README.md has no ```layering block with folder rules"},
        {"unknown folder", "```layering\na -> b\n```\n", "README.md:2: b has no rule of its own"},
        {"twice", "```layering\na ->\na ->\n```\n", "README.md:3: a already has a rule, on line 2"},
        {"two folders on the left", "```layering\na b -> c\nc ->\n```\n",
         "README.md:2: a rule starts with one folder: \"a b -> c\""},
        {"unreadable", "```layering\na ->\nwhatever this is\n```\n",
         "README.md:3: neither \"FOLDER -> FOLDER...\" nor \"LIBRARY <HEADER>... FOLDER...\": \"whatever "
         "this "
         "is\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        ParseRules(c.readme, errors);
        EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.name;
    }
}

TEST(LayeringRulesTest, AFileBelongsToTheDeepestFolderWithARule) {
    std::vector<std::string> errors;
    const LayeringRules rules = ParseRules(
        "```layering\nserver ->\nserver/backend ->\nplatform/render ->\ntests -> *\ntests/support -> "
        "*\n```\n",
        errors);
    // The paths below need not exist, since FolderOf works on the text alone.
    ASSERT_TRUE(errors.empty()) << Lines(errors);
    EXPECT_EQ(rules.FolderOf("server/Room.h"), "server");
    EXPECT_EQ(rules.FolderOf("server/backend/Ledger.cpp"), "server/backend");
    // Shares its first letters with server/backend but is another folder, so it falls back to
    // server.
    EXPECT_EQ(rules.FolderOf("server/backends/Other.cpp"), "server");
    EXPECT_EQ(rules.FolderOf("platform/render/art/Text.cpp"), "platform/render");
    EXPECT_EQ(rules.FolderOf("tests/support/TempDir.h"), "tests/support");
    // A rule for platform/render says nothing about its parent or siblings, so no folder holds
    // this file.
    EXPECT_EQ(rules.FolderOf("platform/engine/Object.h"), "");
    EXPECT_EQ(rules.FolderOf("Top.cpp"), "");
}

}  // namespace
}  // namespace layering
