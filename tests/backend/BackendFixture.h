#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/backend/Clock.h"
#include "server/backend/Database.h"
#include "server/backend/Secrets.h"
#include "server/backend/Service.h"
#include "server/backend/server/HttpServer.h"
#include "server/backend/server/Store.h"
#include "tests/support/TempDir.h"

namespace backendtest {

using nlohmann::json;

inline const char* kOperatorKey = "test-operator-key-0123456789";

// 2027-01-01 00:00:00 UTC in milliseconds.
constexpr int64_t kNewYear2027 = 1798761600000;

// The PostgreSQL server that scripts/with-postgres.sh started, if any.
inline std::string PostgresUrl() {
    // getenv gives null for an unset variable, and a std::string must not be built from null. The
    // empty string returned instead tells FreshStore that there is no PostgreSQL.
    const char* url = std::getenv("BG_TEST_POSTGRES_URL");
    return url ? url : "";
}

// A fresh, empty store of the kind the parameter names: a SQLite file in a temporary directory, or a schema
// of its own on the test PostgreSQL server. Empty when that kind is not available.
inline std::string FreshStore(const std::string& kind) {
    static std::atomic<int> counter{0};
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (kind == "sqlite") {
        const auto dir = testsupport::ProcessTempDir() / ("bg-backend");
        std::filesystem::create_directories(dir);
        const std::string path = (dir / (name + ".db")).string();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
        }
        return "sqlite:" + path;
    }
    const std::string base = PostgresUrl();
    if (base.empty()) {
        return "";
    }
    std::string error;
    auto admin = backend::OpenStore(base, error, 1);
    if (!admin) {
        ADD_FAILURE() << error;
        return "";
    }
    admin->Transaction([&](backend::Connection& c) { c.Script("CREATE SCHEMA " + name); });
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-c%20search_path%3D" + name;
}

struct Player {
    std::string id;
    std::string token;
};

// Status 0 means that no HTTP response came at all.
struct Answer {
    int status = 0;
    json body;
    std::string code() const { return body.is_object() ? body.value("error", "") : ""; }
};

// A real HTTP client for the service under test.
class Api {
public:
    explicit Api(int port) : client_("127.0.0.1", port) {
        client_.set_read_timeout(30, 0);
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        client_.set_url_encode(false);  // targets are sent as written, like the game's own requests
    }

    Answer Send(const std::string& method, const std::string& target, const std::string& body = "",
                const std::string& token = "", const httplib::Headers& extra = {}) {
        httplib::Headers headers = extra;
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
        }
        // Any method other than GET, POST and PUT goes out as DELETE, and a GET drops the body.
        httplib::Result r = method == "GET"    ? client_.Get(target, headers)
                            : method == "POST" ? client_.Post(target, headers, body, "application/json")
                            : method == "PUT"  ? client_.Put(target, headers, body, "application/json")
                                               : client_.Delete(target, headers, body, "application/json");
        Answer a;
        if (!r) {
            return a;
        }
        a.status = r->status;
        // With exceptions off, a reply that is not JSON becomes a discarded value, which is why
        // readers test is_object() first.
        a.body = json::parse(r->body, nullptr, false);
        return a;
    }
    Answer Get(const std::string& target, const std::string& token) { return Send("GET", target, "", token); }
    Answer Post(const std::string& target, const json& body, const std::string& token) {
        return Send("POST", target, body.dump(), token);
    }

    // The default device is random on each call, so two logins as "A" make two players. Pass the
    // same device to get the same player back.
    Player Login(const std::string& name, const std::string& device = backend::RandomHex(32)) {
        const Answer a = Post("/login", json{{"device", device}, {"name", name}}, "");
        EXPECT_TRUE(a.status == 200 || a.status == 201) << a.body.dump();
        if (!a.body.is_object() || !a.body.contains("token")) {
            return {};
        }
        return Player{a.body["player"].get<std::string>(), a.body["token"].get<std::string>()};
    }

    Answer Coins(const Player& p, int64_t amount, const std::string& reason, const std::string& match,
                 const std::string& request) {
        json body{{"amount", amount}, {"reason", reason}, {"request", request}};
        // An empty match is left out of the body, which lets a test provoke the service's
        // "missing-key" refusal.
        if (!match.empty()) {
            body["match"] = match;
        }
        return Post("/coins", body, p.token);
    }

    int64_t Balance(const Player& p) {
        const Answer a = Get("/profile", p.token);
        // -1 marks a failed read, so it cannot be taken for an empty balance. The typed default
        // also makes value() return 64 bits instead of int.
        return a.body.is_object() ? a.body.value("coins", int64_t{-1}) : -1;
    }

    // The player as the operator sees it: profile, ledger rows and their sum.
    json Review(const std::string& player) {
        return Send("GET", "/operator/players/" + player, "", kOperatorKey).body;
    }

private:
    httplib::Client client_;
};

// The service on a real HTTP port over a fresh store, with a clock the test sets. Parameter: "sqlite" or
// "postgres" (skipped without a test PostgreSQL server).
class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    virtual void Adjust(backend::ServiceSettings&) {}
    virtual void AdjustHttp(backend::HttpLimits&) {}

    void SetUp() override {
        url_ = FreshStore(GetParam());
        if (url_.empty()) {
            GTEST_SKIP() << "no PostgreSQL for this test: run it under scripts/with-postgres.sh";
        }
        Start();
    }

    void TearDown() override {
        // The client goes first so that its kept-alive connection is closed before the server
        // stops.
        api_.reset();
        if (http_) {
            http_->Stop();
        }
        http_.reset();
        service_.reset();
        db_.reset();
    }

    // The service on the store of `url_`, as a server starting on it.
    void Start() {
        std::string error;
        db_ = backend::OpenStore(url_, error, 16);
        ASSERT_TRUE(db_) << error;
        clock_.Set(kNewYear2027 + 12 * 3600000);
        backend::ServiceSettings settings;
        settings.operatorKey = kOperatorKey;
        settings.videoRewardsPerDay = 3;
        settings.newDevicesPerAddressHour = 0;  // every test player comes from loopback; AbuseTest sets one
        Adjust(settings);
        service_ =
            std::make_unique<backend::Service>(*db_, clock_, settings, [this](const std::string& line) {
                std::lock_guard lock(logMutex_);
                log_.push_back(line);
            });
        backend::HttpLimits limits;
        AdjustHttp(limits);
        http_ = std::make_unique<backend::HttpServer>(*service_, 32, limits);
        ASSERT_TRUE(http_->Start("127.0.0.1:0", error)) << error;
        api_ = std::make_unique<Api>(http_->Port());
    }

    int port() const { return http_->Port(); }
    // The service's log lines that hold `text`.
    std::vector<std::string> LogLinesWith(const std::string& text) {
        std::lock_guard lock(logMutex_);
        std::vector<std::string> lines;
        for (const std::string& line : log_) {
            if (line.find(text) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    Api& api() { return *api_; }

    std::string url_;
    backend::ManualClock clock_;
    std::unique_ptr<backend::Database> db_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<backend::HttpServer> http_;
    std::unique_ptr<Api> api_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

inline std::string StoreName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

#define BACKEND_STORES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values("sqlite", "postgres"), backendtest::StoreName)

}  // namespace backendtest
