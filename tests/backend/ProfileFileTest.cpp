// The client's profile.db through the embedded backend: a file the client wrote, in either format, opens; any
// other file is refused with a message naming it and is left byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "client/EmbeddedBackend.h"
#include "platform/backend/HttpProfileBackend.h"
#include "platform/engine/Log.h"
#include "platform/shell/ProfileStore.h"
#include "platform/shell/SqliteProfileBackend.h"
#include "server/backend/Database.h"
#include "tests/backend/ServerProcess.h"
#include "tests/support/ChildProcess.h"

namespace backendtest {
namespace {

using backendclient::BackendSession;
using backendclient::HttpProfileBackend;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs SQL on the file as any SQLite user would, making it first when it is not there.
void RunSql(const std::string& path, const std::string& sql) {
    std::ofstream(path, std::ios::app).close();
    std::string error;
    auto c = backend::OpenSqliteAsIs(path, error);
    ASSERT_TRUE(c) << error;
    c->Script(sql);
}

// Logs in on the embedded backend over `path` and returns the balance it shows; -1 when it cannot open.
int64_t CoinsThroughEmbedded(const std::string& path, std::string& error, int64_t add = 0) {
    auto embedded = client::EmbeddedBackend::Open(path, 5000, error);
    if (!embedded) {
        return -1;
    }
    ProfileStore store;
    auto session = std::make_shared<BackendSession>(*embedded, client::EmbeddedBackend::kBaseUrl,
                                                    std::filesystem::path(path).parent_path().string());
    store.Open(std::make_unique<HttpProfileBackend>(session), shell::ProfileDefaults{"Kim", 5000});
    EXPECT_TRUE(store.loaded());
    if (add > 0) {
        store.AddCoins(add, {shell::CoinReason::VideoReward, "", ""});
    }
    return store.GetCoins();
}

// A profile of this client's backend, 5100 coins.
void BackendProfile(const std::string& path) {
    std::string error;
    ASSERT_EQ(CoinsThroughEmbedded(path, error, 100), 5100) << error;
}

// A profile of the older client, 800 coins.
void OlderProfile(const std::string& path) {
    std::string error;
    ProfileStore old;
    auto legacy = shell::SqliteProfileBackend::Open(path, error);
    ASSERT_TRUE(legacy) << error;
    old.Open(std::move(legacy), shell::ProfileDefaults{"Old", 777});
    old.AddCoins(23);
}

struct StrangeFile {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* error;  // part of the message
};

void PrintTo(const StrangeFile& file, std::ostream* out) {
    *out << file.name;
}

class StrangeProfileFile : public testing::TestWithParam<StrangeFile> {};

TEST_P(StrangeProfileFile, IsRefusedAndLeftAsItIs) {
    engine::Log::SetEcho(false);
    const std::string dir = TestDir(std::string("strange-") + GetParam().name);
    const std::string path = dir + "/profile.db";
    GetParam().make(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string before = Bytes(path);
    std::string error;
    EXPECT_EQ(CoinsThroughEmbedded(path, error), -1) << "opened a file the client did not write";
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Files, StrangeProfileFile,
    testing::Values(
        StrangeFile{"Empty", [](const std::string& p) { std::ofstream{p}; }, "is empty"},
        StrangeFile{"NotSqlite", [](const std::string& p) { std::ofstream{p} << "coins = 5000\n"; },
                    "cannot be read"},
        StrangeFile{"OtherTables", [](const std::string& p) { RunSql(p, "create table foo(x)"); },
                    "neither the backend's tables nor an older client's profile (tables: foo)"},
        StrangeFile{"PlayersDropped",
                    [](const std::string& p) {
                        BackendProfile(p);
                        RunSql(p, "DROP TABLE players");
                    },
                    "without players"},
        StrangeFile{"LedgerDropped",
                    [](const std::string& p) {
                        BackendProfile(p);
                        RunSql(p, "DROP TABLE ledger");
                    },
                    "without ledger"},
        StrangeFile{"CoinsAsText",
                    [](const std::string& p) {
                        BackendProfile(p);
                        RunSql(p, "UPDATE players SET coins = 'lots'");
                    },
                    "not a whole number of at least 0 (stored as text \"lots\")"},
        StrangeFile{"CoinsAsReal",
                    [](const std::string& p) {
                        BackendProfile(p);
                        RunSql(p, "UPDATE players SET coins = 5100.5");
                    },
                    "(stored as real"},
        StrangeFile{"CoinsBesideTheLedger",
                    [](const std::string& p) {
                        BackendProfile(p);
                        RunSql(p, "UPDATE players SET coins = 99999");
                    },
                    "with 99999 coins whose ledger adds up to 5100"},
        StrangeFile{"OlderProfileDropped",
                    [](const std::string& p) {
                        OlderProfile(p);
                        RunSql(p, "DROP TABLE profile");
                    },
                    "neither the backend's tables nor an older client's profile (tables: statistics, "
                    "user_data)"},
        StrangeFile{"OlderCoinsAsText",
                    [](const std::string& p) {
                        OlderProfile(p);
                        RunSql(p, "UPDATE profile SET coins = 'lots'");
                    },
                    "stored as text \"lots\""},
        StrangeFile{"OlderTwoProfiles",
                    [](const std::string& p) {
                        OlderProfile(p);
                        RunSql(p,
                               "INSERT INTO profile (id, display_name, coins) VALUES ('other', 'Other', 9)");
                    },
                    "holds 2 profiles"}),
    [](const testing::TestParamInfo<StrangeFile>& info) { return info.param.name; });

TEST(ProfileFileTest, FilesTheClientWroteOpen) {
    engine::Log::SetEcho(false);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int64_t coins;
    } cases[] = {
        {"missing", [](const std::string&) {}, 5000},
        {"backend", BackendProfile, 5100},
        {"older", OlderProfile, 800},
        {"older-without-profiles",
         [](const std::string& p) {
             OlderProfile(p);
             RunSql(p, "DELETE FROM user_data; DELETE FROM statistics; DELETE FROM profile");
         },
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestDir(std::string("ours-") + c.name) + "/profile.db";
        c.make(path);
        std::string error;
        EXPECT_EQ(CoinsThroughEmbedded(path, error), c.coins) << error;
        EXPECT_EQ(CoinsThroughEmbedded(path, error), c.coins) << "reopened: " << error;
    }
}

// The client itself: a strange profile.db stops its start with the reason in its log, and no profile is made.
TEST(ProfileFileTest, TheClientStopsOnAFileItDidNotWrite) {
    const std::string dir = TestDir("client-strange");
    RunSql(dir + "/profile.db", "create table foo(x)");
    const std::string before = Bytes(dir + "/profile.db");
    std::ofstream(dir + "/s.txt") << "expect-coins 5000\n";
    const auto r = testsupport::RunBinary(testsupport::BuiltBinary("boardgames"),
                                          {"--headless", "--data-dir", dir, "--script", dir + "/s.txt"});
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    const std::string log = Bytes(dir + "/boardgames.log");
    EXPECT_NE(log.find(dir + "/profile.db holds neither the backend's tables"), std::string::npos) << log;
    EXPECT_NE(r.err.find("move it away to start a new profile"), std::string::npos) << r.err;
    EXPECT_TRUE(Bytes(dir + "/profile.db") == before) << "the file was changed";
}

}  // namespace
}  // namespace backendtest
