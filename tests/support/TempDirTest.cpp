// The temporary directories the suites run their binaries in.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace testsupport {
namespace {

TEST(TempDirTest, FreshPerObjectAndRemovedWithItsFilesUnlessKept) {
    std::filesystem::path kept;
    std::filesystem::path removed;
    {
        TempDir a("bg-support");
        // Same label as the first, so only the generated suffix can make the two paths differ.
        TempDir b("bg-support");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(std::filesystem::is_empty(a.path()));
        std::filesystem::create_directories(a / "inner");
        std::ofstream(a / "inner/file") << "x";
        // Both paths are copied out because the objects are gone when the checks after the block
        // run.
        removed = a.path();
        b.Keep();
        kept = b.path();
    }
    EXPECT_FALSE(std::filesystem::exists(removed));
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The destructor skipped this directory after Keep(), so the test has to delete it itself.
    std::filesystem::remove_all(kept);
}

}  // namespace
}  // namespace testsupport
