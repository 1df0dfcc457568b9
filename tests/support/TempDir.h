#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh, empty directory of its own under the system's temporary directory, removed with everything in it
// when the object goes, so parallel tests and reruns never see each other's files.
class TempDir {
public:
    // Named "<label>-XXXXXX"; the label says which test left it, should it be kept.
    explicit TempDir(const std::string& label = "bg-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of an entry inside it.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Leaves the directory behind, for a person to look at after a failure.
    void Keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

// A directory of this test process's own, made on first use and removed with everything in it when the process
// ends, for fixtures that share one folder across the cases of a binary.
const std::filesystem::path& ProcessTempDir();

}  // namespace testsupport
