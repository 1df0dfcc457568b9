// The client runs the backend's core only: the server's PostgreSQL library is not loaded with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

TEST(LibrariesTest, TheClientLoadsNoPostgreSQL) {
    const std::string client = std::string(BG_BIN_DIR) + "/boardgames";
    const std::string libraries = Output("ldd '" + client + "' 2>&1");
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libpq"), std::string::npos) << libraries;
}

}  // namespace
