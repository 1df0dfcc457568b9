#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/shell/MemoryProfileBackend.h"
#include "platform/shell/ProfileStore.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/SqliteProfileBackend.h"
#include "tests/support/TempDir.h"

namespace {

std::string FreshDb(const std::string& name) {
    auto dir = testsupport::ProcessTempDir() / ("bg-profile");
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    return path;
}

// A failed open is recorded with its message, but the null backend is still returned to the
// caller.
std::unique_ptr<shell::ProfileBackend> OpenSqlite(const std::string& path) {
    std::string error;
    auto backend = shell::SqliteProfileBackend::Open(path, error);
    EXPECT_TRUE(backend) << error;
    return backend;
}

// The rules hold the same on both backends.
struct BackendCase {
    const char* name;
    // Called anew for each store that needs a backend, so a test can open a second, independent
    // profile.
    std::function<std::unique_ptr<shell::ProfileBackend>()> make;
    // Lets GoogleTest show the case by name instead of dumping the bytes of the struct.
    friend void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileStoreRules : public testing::TestWithParam<BackendCase> {
protected:
    // The log outlives a single test, so it is cleared here to keep a message of an earlier test
    // from satisfying Contains. The load is checked straight after Open, which requires both
    // backends to answer within the call.
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        store.Open(GetParam().make(), {"Ada", 250});
        ASSERT_TRUE(store.loaded());
    }
    ProfileStore store;
};

TEST_P(ProfileStoreRules, NewProfileTakesItsNameAndBalanceFromTheDefaults) {
    EXPECT_EQ(store.GetPlayerName(), "Ada");
    EXPECT_EQ(store.GetCoins(), 250);
    EXPECT_FALSE(store.GetPlayerId().empty());
    // The display name can also be read as user data under the key PlayerName.
    EXPECT_EQ(store.GetUserData("PlayerName"), "Ada");
    EXPECT_EQ(store.GetPlayedGamesCount(), 0);
}

TEST_P(ProfileStoreRules, AddAndSubtractChangeTheBalanceAtOnce) {
    store.AddCoins(100);
    EXPECT_EQ(store.GetCoins(), 350);
    // Spending the whole balance is allowed: 250 + 100 - 350 leaves exactly 0. The next test
    // covers one coin too many.
    store.SubtractCoins(350);
    EXPECT_EQ(store.GetCoins(), 0);
    EXPECT_EQ(store.pendingRequests(), 0);
}

TEST_P(ProfileStoreRules, SubtractingMoreThanTheBalanceIsRefusedAndLogged) {
    store.SubtractCoins(251);
    EXPECT_EQ(store.GetCoins(), 250);
    EXPECT_TRUE(engine::Log::Contains("SubtractCoins refused: 251 is more than the balance of 250"));
}

TEST_P(ProfileStoreRules, AmountsThatAreNotPositiveAreRefused) {
    // Zero and negative amounts are refused in both directions; otherwise AddCoins(-5) would be a
    // hidden subtraction and SubtractCoins(-5) a hidden addition.
    for (int64_t n : {0, -5}) {
        store.AddCoins(n);
        store.SubtractCoins(n);
    }
    EXPECT_EQ(store.GetCoins(), 250);
    EXPECT_TRUE(engine::Log::Contains("AddCoins refused: the amount must be positive, got -5"));
    EXPECT_TRUE(engine::Log::Contains("SubtractCoins refused: the amount must be positive, got 0"));
}

// The limit has to be tested against the room that is left, because computing the sum first would
// overflow a signed integer, which is undefined in C++. With a balance of max - 5 the room is 5,
// so adding 6 is refused and adding 5 lands exactly on the maximum.
TEST_P(ProfileStoreRules, AddingPastTheLargestBalanceIsRefusedBeforeAdding) {
    const int64_t top = std::numeric_limits<int64_t>::max();
    ProfileStore rich;
    // In the Sqlite case this removes rules.db and creates it again, so rich starts as a new
    // profile instead of loading the fixture's 250 coins.
    rich.Open(GetParam().make(), {"Rich", top - 5});
    ASSERT_TRUE(rich.loaded());
    rich.AddCoins(6);
    rich.AddCoins(top);
    EXPECT_EQ(rich.GetCoins(), top - 5);
    EXPECT_TRUE(
        engine::Log::Contains("AddCoins refused: 6 more than the balance of " + std::to_string(top - 5)));
    rich.AddCoins(5);
    EXPECT_EQ(rich.GetCoins(), top);
    EXPECT_EQ(rich.pendingRequests(), 0);
}

TEST_P(ProfileStoreRules, CountersComeFromTheUserData) {
    // Counters are kept as text and turned into numbers when read. An update merges by key, so the
    // second call changes GamesPlayed from 12 to 13 and leaves the wins at 3.
    store.UpdateUserData({{"GamesPlayed", "12"}, {"TwoPlayerWins", "3"}, {"FourPlayerWins", "x1"}});
    EXPECT_EQ(store.GetPlayedGamesCount(), 12);
    EXPECT_EQ(store.GetTwoPlayerWins(), 3);
    EXPECT_EQ(store.GetFourPlayerWins(), 0);  // not a number counts as none
    store.UpdateUserData({{"GamesPlayed", "13"}});
    EXPECT_EQ(store.GetPlayedGamesCount(), 13);
    EXPECT_EQ(store.GetTwoPlayerWins(), 3);  // other keys stay
}

TEST_P(ProfileStoreRules, ThePlayersNameIsTheDisplayName) {
    store.UpdateUserData({{"PlayerName", "Zoe"}, {"Avatar", "avatar_7"}});
    EXPECT_EQ(store.GetPlayerName(), "Zoe");
    EXPECT_EQ(store.GetUserData("Avatar"), "avatar_7");
    // If the new name had been changed only in the store and not in the backend, this answer would
    // bring back "Ada".
    store.AddCoins(1);  // a later answer carries the stored profile
    EXPECT_EQ(store.GetPlayerName(), "Zoe");
}

// Values sent are increments, not totals: two updates of 1 give 2. A statistic that was never sent
// reads as 0.
TEST_P(ProfileStoreRules, StatisticsAddUp) {
    store.UpdateStatistics({{"Daily Wins", 1}, {"Weekly Wins", 1}});
    store.UpdateStatistics({{"Daily Wins", 1}});
    EXPECT_EQ(store.GetStatistic("Daily Wins"), 2);
    EXPECT_EQ(store.GetStatistic("Weekly Wins"), 1);
    EXPECT_EQ(store.GetStatistic("Monthly Wins"), 0);
}

// The last argument names each run after its backend, so a failure shows whether Memory or Sqlite
// broke the rule.
INSTANTIATE_TEST_SUITE_P(
    Backends, ProfileStoreRules,
    testing::Values(BackendCase{"Memory", [] { return std::make_unique<shell::MemoryProfileBackend>(); }},
                    BackendCase{"Sqlite", [] { return OpenSqlite(FreshDb("rules.db")); }}),
    [](const testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

TEST(SqliteProfileTest, ProfileSurvivesReopening) {
    std::string path = FreshDb("reopen.db");
    std::string id;
    {
        ProfileStore store;
        store.Open(OpenSqlite(path), {"Bo", 5000});
        store.AddCoins(100);
        store.SubtractCoins(30);
        store.UpdateUserData({{"TwoPlayerWins", "4"}});
        store.UpdateStatistics({{"Daily Wins", 2}});
        id = store.GetPlayerId();
    }
    ProfileStore again;
    again.Open(OpenSqlite(path), {"Someone else", 1});  // defaults only apply to a new profile
    EXPECT_EQ(again.GetPlayerId(), id);
    EXPECT_EQ(again.GetPlayerName(), "Bo");
    EXPECT_EQ(again.GetCoins(), 5070);
    EXPECT_EQ(again.GetTwoPlayerWins(), 4);
    EXPECT_EQ(again.GetStatistic("Daily Wins"), 2);
}

TEST(SqliteProfileTest, KeysAndValuesAreStoredAsTheyAreWritten) {
    std::string path = FreshDb("quotes.db");
    // Pasted into a statement, this text would close the quoted value and run a DELETE. It serves
    // as both key and value, so both have to reach SQLite as data, and the balance of 10 read back
    // shows that the profile row is still there.
    const std::string nasty = "x'); DELETE FROM profile; --";
    {
        ProfileStore store;
        store.Open(OpenSqlite(path), {"O'Brien", 10});
        store.UpdateUserData({{nasty, nasty}});
    }
    ProfileStore again;
    // No defaults are given here, so the name and balance must come from the stored row.
    again.Open(OpenSqlite(path));
    EXPECT_EQ(again.GetPlayerName(), "O'Brien");
    EXPECT_EQ(again.GetCoins(), 10);
    EXPECT_EQ(again.GetUserData(nasty), nasty);
}

TEST(SqliteProfileTest, UnusableFilesAreReportedNotCrashed) {
    // FreshDb only clears the path; creating a directory there gives SQLite something it can't
    // open as a file.
    std::string dir = FreshDb("a-directory");
    std::filesystem::create_directories(dir);
    std::string garbage = FreshDb("garbage.db");
    // SQLite doesn't read the header when it opens a file, so bytes that are no database come to
    // light only at the first real access. The backend's Open has to get that far to report them.
    std::ofstream(garbage) << std::string(4096, 'x');
    for (const std::string& path : {dir, garbage}) {
        std::string error;
        EXPECT_EQ(shell::SqliteProfileBackend::Open(path, error), nullptr) << path;
        EXPECT_NE(error.find("profile database " + path), std::string::npos) << error;
    }
}

// Runs SQL on a profile database as another program would.
void Tamper(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // SQLite allocates the error text, so it is released with SQLite's own function, which accepts
    // null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// A database that is not what the client wrote is reported and left exactly as it is: never replaced by a
// new profile, never read as a different balance.
struct StrangeDb {
    const char* name;
    // Receives a path without a file and must leave a file there, because its size and contents
    // are read before the backend opens it.
    std::function<void(const std::string& path)> make;
    // Part of the expected message; it may come from opening the backend or from loading the
    // profile.
    const char* error;
    friend void PrintTo(const StrangeDb& c, std::ostream* os) { *os << c.name; }
};

class StrangeProfileDb : public testing::TestWithParam<StrangeDb> {};

// What a database holds, as text: its tables, then every profile row; "<empty file>" for an empty file.
std::string Contents(const std::string& path) {
    // SQLite accepts a zero-byte file as a database without tables. The separate text makes a test
    // fail if the backend writes anything into such a file, even a bare header.
    if (std::filesystem::file_size(path) == 0) {
        return "<empty file>";
    }
    sqlite3* db = nullptr;
    // Opened read-only, so that taking the snapshot can't create or change what is being compared.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out;
    // Captures nothing, so it converts to the plain function pointer SQLite wants; the output
    // string travels through the void pointer instead. Returning anything but 0 would stop the
    // query.
    auto collect = [](void* text, int columns, char** values, char**) {
        for (int i = 0; i < columns; ++i) {
            *static_cast<std::string*>(text) += std::string(values[i] ? values[i] : "NULL") + "|";
        }
        *static_cast<std::string*>(text) += "\n";
        return 0;
    };
    sqlite3_exec(db, "SELECT name FROM sqlite_master ORDER BY name", collect, &out, nullptr);
    // Without a profile table this query fails and adds nothing, leaving just the table names.
    // typeof tells a number from text that looks the same when printed.
    sqlite3_exec(db, "SELECT id, display_name, typeof(coins), coins FROM profile ORDER BY id", collect, &out,
                 nullptr);
    sqlite3_close(db);
    return out;
}

// A profile as the client writes it, closed again.
void WrittenProfile(const std::string& path) {
    // The store is destroyed on return, which releases the backend before the caller changes the
    // file.
    ProfileStore store;
    store.Open(OpenSqlite(path), {"Ada", 250});
}

TEST_P(StrangeProfileDb, IsReportedAndLeftInPlace) {
    engine::Log::SetEcho(false);
    std::string path = FreshDb(std::string("strange-") + GetParam().name + ".db");
    GetParam().make(path);
    const std::string before = Contents(path);
    std::string error;
    auto backend = shell::SqliteProfileBackend::Open(path, error);
    // A strange database may be refused by Open or only by Load, so both paths put their message
    // into the same variable for the check below.
    if (backend) {
        bool answered = false;
        // The defaults would make a valid new profile. If the backend fell back to them, r.ok or
        // the comparison of the contents would show it.
        backend->Load({"New", 5000}, [&](const shell::ProfileBackend::Result& r) {
            answered = true;
            EXPECT_FALSE(r.ok) << "loaded " << r.profile.coins << " coins";
            error = r.error;
        });
        // Without this, a backend that never answers would skip the checks inside the callback
        // unnoticed.
        EXPECT_TRUE(answered);
        // Lets go of the database before it is read again, so anything written while closing is
        // part of the comparison too.
        backend.reset();
    }
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(Contents(path), before) << "the database was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, StrangeProfileDb,
                         testing::Values(StrangeDb{"Empty", [](const std::string& p) { std::ofstream{p}; },
                                                   "has no profile table"},
                                         StrangeDb{"DroppedTable",
                                                   [](const std::string& p) {
                                                       WrittenProfile(p);
                                                       // The file keeps its size after the tables are
                                                       // dropped, so this reaches the same message as the
                                                       // empty file from a database that was once in use.
                                                       Tamper(p,
                                                              "DROP TABLE statistics; DROP TABLE user_data;"
                                                              " DROP TABLE profile;");
                                                   },
                                                   "has no profile table"},
                                         StrangeDb{"CoinsAsText",
                                                   [](const std::string& p) {
                                                       WrittenProfile(p);
                                                       // SQLite lets a number column hold text that can't
                                                       // be converted, and reading "lots" as an integer
                                                       // would quietly give 0 coins.
                                                       Tamper(p, "UPDATE profile SET coins = 'lots';");
                                                   },
                                                   "stored as text \"lots\""},
                                         StrangeDb{"TwoProfiles",
                                                   [](const std::string& p) {
                                                       WrittenProfile(p);
                                                       // A second row leaves no rule for which balance is
                                                       // the player's, so the load has to fail rather than
                                                       // pick one.
                                                       Tamper(p,
                                                              "INSERT INTO profile (id, display_name, coins)"
                                                              " VALUES ('other', 'Other', 9);");
                                                   },
                                                   "holds 2 profiles"}),
                         [](const testing::TestParamInfo<StrangeDb>& info) { return info.param.name; });

// A backend that refuses everything after loading, as a backend would on a lost connection.
class RefusingBackend : public shell::MemoryProfileBackend {
public:
    // Answers within the call, with ok false and the inherited profile, which this override leaves
    // unchanged.
    void AddCoins(int64_t, const shell::CoinTag&, Done done) override {
        done(Result{false, profile, "offline"});
    }
    void SubtractCoins(int64_t, const shell::CoinTag&, Done done) override {
        done(Result{false, profile, "offline"});
    }
};

// Both requests pass the store's own checks and fail only at the backend: 500 + 100 goes back to
// 500, and so does 500 - 200. The log names the operation and amount of each.
TEST(ProfileStoreTest, RefusedRequestUndoesItsChangeAndIsLogged) {
    engine::Log::SetEcho(false);
    engine::Log::ClearMemory();
    ProfileStore store;
    store.Open(std::make_unique<RefusingBackend>(), {"Cy", 500});
    store.AddCoins(100);
    store.SubtractCoins(200);
    EXPECT_EQ(store.GetCoins(), 500);
    EXPECT_TRUE(engine::Log::Contains("Profile request failed (AddCoins 100): offline"));
    EXPECT_TRUE(engine::Log::Contains("Profile request failed (SubtractCoins 200): offline"));
}

// The same list of expectations serves a newly built state and the shared one after Reset, so the
// two can't drift apart. The label in each check says which of them failed.
TEST(ShellStateTest, StartsWithItsInitialValuesAndResetReturnsToThem) {
    auto expectInitial = [](const ShellState& s, const char* which) {
        EXPECT_EQ(s.payoutCoins, 15000000) << which;
        EXPECT_EQ(s.mode, ShellState::GameMode::Classic) << which;
        EXPECT_EQ(s.type, ShellState::TableType::TwoPlayer) << which;
        EXPECT_FALSE(s.roomOwner) << which;
        EXPECT_EQ(s.dialog, nullptr) << which;
        EXPECT_EQ(s.avatarMy, "avatar_0") << which;
        EXPECT_EQ(s.nameMy, "Player") << which;
        EXPECT_EQ(s.backendId, "") << which;
        EXPECT_EQ(s.profile.GetCoins(), 5000) << which;
        EXPECT_EQ(s.profile.GetPlayerName(), "Player") << which;
    };
    // The profile inside has not been opened here, yet it already reports 5000 coins and the name
    // "Player".
    const ShellState fresh;
    expectInitial(fresh, "fresh");

    // Instance is shared by the whole process; the Reset below also keeps these values from
    // reaching later code.
    ShellState& s = ShellState::Instance();
    s.payoutCoins = 1;
    s.roomOwner = true;
    s.mode = ShellState::GameMode::Quick;
    s.type = ShellState::TableType::Private;
    s.avatarMy = "avatar_9";
    s.nameMy = "Someone";
    s.backendId = "abc";
    // A coin change reaches into the nested profile, so Reset has to restore that as well as the
    // plain fields.
    s.profile.AddCoins(7);
    s.Reset();
    expectInitial(s, "after Reset");
    EXPECT_EQ(ShellState::rewardForVideoAd, 100);
}

}  // namespace
