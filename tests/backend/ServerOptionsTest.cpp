// The server binary's backend options as an operator uses them: --help, the config file, bad values.
#include <map>

#include "server/backend/Database.h"
#include "tests/backend/ServerProcess.h"

namespace backendtest {
namespace {

// Runs the server with exactly these arguments until it exits; returns its status and output.
std::pair<int, std::string> RunServer(const std::vector<std::string>& args) {
    BackendProcess server(args, 0);
    const int status = server.WaitExit();
    return {status, server.Log()};
}

TEST(ServerOptionsTest, HelpListsTheBackendWithItsDefaults) {
    const auto [status, out] = RunServer({"--help"});
    EXPECT_EQ(status, 0);
    for (const char* text : {"--http", "127.0.0.1:5080", "--database", "postgresql://", "--operator-key-file",
                             "--server-key-file", "--video-rewards-per-day"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
}

TEST(ServerOptionsTest, BadBackendSettingsStopTheServerWithAClearMessage) {
    const std::string dir = TestDir("bad-options");
    std::ofstream(dir + "/short.key") << "short\n";
    {
        // Some other program's database: the server does not add its tables to it.
        std::ofstream(dir + "/other.db").close();
        std::string error;
        auto other = backend::OpenSqliteAsIs(dir + "/other.db", error);
        ASSERT_TRUE(other) << error;
        other->Script("CREATE TABLE foo (x)");
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"NotHostPort", {"--http", "nowhere"}, "HOST:PORT"},
        {"MissingKeyFile", {"--operator-key-file", dir + "/none.key"}, "cannot read the operator key file"},
        {"ShortKey", {"--operator-key-file", dir + "/short.key"}, "at least 16 characters"},
        {"MissingServerKeyFile", {"--server-key-file", dir + "/none.key"}, "cannot read the server key file"},
        {"ShortServerKey", {"--server-key-file", dir + "/short.key"}, "the server key in"},
        {"UnusableDatabase", {"--database", dir + "/no/such/dir/x.db"}, "cannot open the database"},
        {"OtherProgramsDatabase",
         {"--database", dir + "/other.db"},
         "other.db: the database holds neither the backend's tables nor an older client's profile (tables: "
         "foo)"},
        {"UnreachablePostgres",
         {"--database", "postgresql://nobody:secret@127.0.0.1:1/x"},
         "cannot connect to PostgreSQL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> options = {
            {"--listen", "127.0.0.1:0"}, {"--http", "127.0.0.1:0"}, {"--database", dir + "/ok.db"}};
        options[c.args[0]] = c.args[1];
        std::vector<std::string> args;
        for (const auto& [name, value] : options) {
            args.insert(args.end(), {name, value});
        }
        const auto [status, out] = RunServer(args);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("secret"), std::string::npos) << "no password in the log";
    }
}

TEST(ServerOptionsTest, TheConfigFileSetsTheBackend) {
    const std::string dir = TestDir("config-file");
    const int port = FreeTcpPort();
    std::ofstream(dir + "/server.ini")
        << "listen = \"127.0.0.1:0\"\nhttp = \"127.0.0.1:" << port << "\"\ndatabase = \"" << dir
        << "/from-config.db\"\nstart-coins = 77\n";
    BackendProcess server({"--config", dir + "/server.ini"}, port);
    ASSERT_TRUE(server.WaitReady());
    Api api(port);
    EXPECT_EQ(api.Balance(api.Login("A")), 77);
    EXPECT_TRUE(std::filesystem::exists(dir + "/from-config.db"));
}

}  // namespace
}  // namespace backendtest
