#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "tests/support/TempDir.h"

namespace {

std::string TempDir() {
    auto dir = testsupport::ProcessTempDir() / ("bg-prefs");
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(PreferencesTest, SurvivesAReload) {
    std::string path = TempDir() + "/prefs.json";
    // A file left behind by an earlier process with the same id would otherwise be loaded by the
    // Open below.
    std::filesystem::remove(path);
    engine::Preferences::Open(path);
    engine::Preferences::SetInt("NoAd", 1);
    engine::Preferences::SetFloat("volume", 0.25f);
    engine::Preferences::SetString("Sfx", "Off");
    // Opening the path again makes the store answer from the file. No save call stands in between,
    // so the values must get there without one.
    engine::Preferences::Open(path);
    EXPECT_EQ(engine::Preferences::GetInt("NoAd"), 1);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("volume"), 0.25f);
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(engine::Preferences::GetInt("missing", 7), 7);
    EXPECT_EQ(engine::Preferences::GetInt("Sfx", 3), 3);  // a string is not an int
    engine::Preferences::DeleteAll();
    engine::Preferences::Open(path);
    EXPECT_FALSE(engine::Preferences::HasKey("NoAd"));
}

TEST(PreferencesTest, CrashBeforeRenameLeavesTheOldFileWhole) {
    std::string path = TempDir() + "/crash.json";
    engine::Preferences::Open(path);
    engine::Preferences::SetString("newVersion", "1.0");
    std::string before = *engine::ReadWholeFile(path);

    // The hook's false return abandons the write, so "{ half" must not show up under path, neither
    // in the raw text nor after a reload.
    bool wrote = engine::WriteFileAtomically(path, "{ half", [] { return false; });  // dies before the rename
    EXPECT_FALSE(wrote);
    EXPECT_EQ(*engine::ReadWholeFile(path), before);
    engine::Preferences::Open(path);
    EXPECT_EQ(engine::Preferences::GetString("newVersion"), "1.0");
}

TEST(PreferencesTest, CorruptFileStartsEmptyAndIsKept) {
    std::string path = TempDir() + "/corrupt.json";
    // An old copy would satisfy the check below even if this run kept nothing.
    std::filesystem::remove(path + ".bad");
    ASSERT_TRUE(engine::WriteFileAtomically(path, "not json"));
    engine::Log::ClearMemory();
    engine::Preferences::Open(path);
    EXPECT_FALSE(engine::Preferences::HasKey("anything"));
    // The first change writes the store back over the unreadable text, so the copy is checked only
    // after it.
    engine::Preferences::SetString("Sfx", "On");
    EXPECT_EQ(engine::ReadWholeFile(path + ".bad").value_or(""), "not json");
    EXPECT_TRUE(engine::Log::Contains("kept at " + path + ".bad"));
}

// One bad entry costs only itself: the good ones load, the file as it was is kept before the next change
// overwrites it, and the log says which entries went.
TEST(PreferencesTest, BadEntriesAreDroppedAloneAndTheFileIsKept) {
    std::string path = TempDir() + "/one-bad.json";
    std::filesystem::remove(path + ".bad");
    // Each bad entry breaks in its own way: "2P" has a value that does not fit its type, "odd" an
    // unknown type, "bare" is no object and "noValue" lacks its value.
    const std::string text = R"({
        "Sfx": {"type": "string", "value": "Off"},
        "NoAd": {"type": "int", "value": 1},
        "volume": {"type": "float", "value": 0.5},
        "2P": {"type": "int", "value": "zero"},
        "odd": {"type": "colour", "value": 3},
        "bare": 7,
        "noValue": {"type": "string"}
    })";
    ASSERT_TRUE(engine::WriteFileAtomically(path, text));
    engine::Log::ClearMemory();
    engine::Preferences::Open(path);
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(engine::Preferences::GetInt("NoAd"), 1);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("volume"), 0.5f);
    for (const char* bad : {"2P", "odd", "bare", "noValue"}) {
        EXPECT_FALSE(engine::Preferences::HasKey(bad)) << bad;
        EXPECT_TRUE(engine::Log::Contains(std::string("\"") + bad + "\"")) << bad;
    }
    EXPECT_TRUE(engine::Log::Contains("kept the others"));
    engine::Preferences::SetInt("2P", 0);
    EXPECT_EQ(engine::ReadWholeFile(path + ".bad").value_or(""), text);
    // The fallback 5 tells a stored 0 from a missing key, so this reload proves that the new "2P"
    // was saved beside the old good entries.
    engine::Preferences::Open(path);
    EXPECT_EQ(engine::Preferences::GetString("Sfx"), "Off");
    EXPECT_EQ(engine::Preferences::GetInt("2P", 5), 0);
}

TEST(RandomTest, IntegerDrawNeverReturnsItsUpperBound) {
    engine::Random::Seed(1);
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{0, 19}, Case{0, 6}, Case{1, 7}, Case{-3, 2}, Case{0, 1}}) {
        // One slot for each allowed value: -3 to 2 gives five slots, with -3 counted in slot 0 and
        // 1 in slot 4.
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo), 0);
        for (int i = 0; i < 20000; ++i) {
            int v = engine::Random::Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen[static_cast<size_t>(v - c.lo)]++;
        }
        // The widest case has 19 values, about 1050 draws each, so an empty slot means a value
        // that cannot be drawn rather than bad luck.
        for (int count : seen) {
            EXPECT_GT(count, 0) << "every value below the bound is drawn";
        }
    }
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
}

TEST(RandomTest, RealDrawCanReturnBothEnds) {
    // The ends are asked for by step number because random draws cannot be relied on to land
    // exactly on them.
    EXPECT_EQ(engine::Random::RealFromStep(0, 2.f, 7.f), 2.f);
    EXPECT_EQ(engine::Random::RealFromStep(engine::Random::kRealSteps, 2.f, 7.f), 7.f);
    engine::Random::Seed(3);
    for (int i = 0; i < 20000; ++i) {
        float v = engine::Random::Range(0.f, 1.f);
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
}

TEST(RandomTest, SameSeedSameDraws) {
    engine::Random::Seed(42);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i)
        a.push_back(engine::Random::Range(0, 100));
    engine::Random::Seed(42);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(engine::Random::Range(0, 100), a[static_cast<size_t>(i)]);
}

}  // namespace
