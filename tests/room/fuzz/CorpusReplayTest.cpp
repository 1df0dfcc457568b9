// Every saved fuzzing input (the seed corpus and what fuzzing found) replayed as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/room/fuzz/FuzzTargets.h"

namespace {

// Looks at the target's own directory only, not below it, and in no particular order. A directory
// that does not exist makes the iterator throw, which fails the test.
std::vector<std::filesystem::path> Inputs(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BG_SOURCE_DIR) +
                                                                 "/tests/room/fuzz/corpus/" + target)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    return files;
}

// Stream-buffer iterators take each byte as it is, whitespace included; a file that cannot be
// opened reads as empty.
std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RoomFuzzCorpus, EveryInputRunsCleanThroughBothTargets) {
    struct Target {
        const char* name;
        void (*run)(const std::uint8_t*, std::size_t);
    };
    for (const Target& t :
         {Target{"decoder", roomfuzz::FuzzDecoder}, Target{"service", roomfuzz::FuzzService}}) {
        SCOPED_TRACE(t.name);
        const auto files = Inputs(t.name);
        // Without this check an empty corpus would pass having tested nothing. EXPECT rather than
        // ASSERT lets the other target still run.
        EXPECT_FALSE(files.empty()) << "no corpus for " << t.name;
        for (const auto& file : files) {
            SCOPED_TRACE(file.filename().string());
            const std::vector<std::uint8_t> bytes = Read(file);
            t.run(bytes.data(), bytes.size());  // a broken invariant aborts
        }
    }
}

}  // namespace
