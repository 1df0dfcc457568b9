// Kills a process that is adding coins and checks that every acknowledged addition is in the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/ProfileStore.h"
#include "platform/shell/SqliteProfileBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

std::string FreshDb(const std::string& name) {
    auto dir = testsupport::ProcessTempDir() / ("bg-crash");
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    return path;
}

const std::string kProbe = testsupport::BuiltBinary("profile_crash_probe");

// Reads the balance through a new store, after the probe is dead. A database that can't be opened
// gives -1, which matches none of the balances expected here.
int64_t StoredCoins(const std::string& db) {
    std::string error;
    auto backend = shell::SqliteProfileBackend::Open(db, error);
    EXPECT_TRUE(backend) << error;
    if (!backend) {
        return -1;
    }
    ProfileStore store;
    store.Open(std::move(backend));
    EXPECT_TRUE(store.loaded());
    return store.GetCoins();
}

TEST(ProfileCrashTest, KilledAfterItsAcknowledgedAdditionsKeepsThemAll) {
    std::string db = FreshDb("held.db");
    testsupport::ChildProcess probe(kProbe, {"--db", db, "--adds", "40", "--amount", "7", "--hold"});
    std::string line;
    int acks = 0;
    int64_t start = -1;
    // ReadLine also ends the loop when the output stops early, so the check after the loop tells a
    // finished probe from one that died.
    while (probe.ReadLine(line) && line != "done") {
        if (line.rfind("start ", 0) == 0) {
            start = std::stoll(line.substr(6));
        } else if (line.rfind("ack ", 0) == 0) {
            ++acks;
        }
    }
    ASSERT_EQ(line, "done");
    probe.Kill();
    // Shows that the probe really was killed while waiting and did not exit by itself.
    ASSERT_EQ(probe.termSignal(), SIGKILL);
    EXPECT_EQ(start, 5000);
    EXPECT_EQ(acks, 40);
    // 40 additions of 7 on top of 5000 make 5280.
    EXPECT_EQ(StoredCoins(db), start + 40 * 7);
}

TEST(ProfileCrashTest, KilledInTheMiddleLosesNoAcknowledgedAddition) {
    std::string db = FreshDb("midway.db");
    testsupport::ChildProcess probe(kProbe, {"--db", db, "--adds", "0", "--amount", "3"});
    std::string line;
    int acks = 0;
    int64_t start = -1;
    // With --adds 0 the probe doesn't stop by itself, so the kill lands while additions are still
    // being made.
    while (acks < 25 && probe.ReadLine(line)) {
        if (line.rfind("start ", 0) == 0) {
            start = std::stoll(line.substr(6));
        } else if (line.rfind("ack ", 0) == 0) {
            ++acks;
        }
    }
    probe.Kill();
    // Lines already in the pipe stay readable after the process is gone.
    while (probe.ReadLine(line)) {  // what it acknowledged before the kill landed
        acks += line.rfind("ack ", 0) == 0;
    }
    ASSERT_EQ(start, 5000);
    int64_t coins = StoredCoins(db);
    // Each acknowledged addition is stored; at most one more may have committed without its report getting
    // out.
    EXPECT_GE(coins, start + acks * 3);
    // With 27 acks, for example, the balance may be 5081 or 5084.
    EXPECT_LE(coins, start + (acks + 1) * 3);
    EXPECT_EQ((coins - start) % 3, 0);
}

}  // namespace
