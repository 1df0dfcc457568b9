#include "server/backend/server/BackendOptions.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

#include "server/backend/server/HttpServer.h"
#include "server/backend/server/Store.h"

namespace backend {

void AddBackendOptions(CLI::App& app, BackendOptions& o) {
    app.add_option("--http", o.http,
                   "Backend HTTP address, HOST:PORT (port 0: any free one; none: no backend)")
        ->capture_default_str();
    app.add_option("--database", o.database,
                   "Backend store: a SQLite file (sqlite:PATH or PATH) or postgresql://USER@HOST:PORT/NAME")
        ->capture_default_str();
    app.add_option("--operator-key-file", o.operatorKeyFile,
                   "File holding the operator's key for /operator/... requests (none: no operator requests)");
    app.add_option(
        "--server-key-file", o.serverKeyFile,
        "File holding the room servers' key for /server/... requests, the link of a room server in "
        "another process (none: no such requests)");
    app.add_option("--http-threads", o.httpThreads,
                   "Backend requests served at once (a push long-poll holds one while it waits)")
        ->check(CLI::Range(4, 4096))
        ->capture_default_str();
    app.add_option("--http-header-seconds", o.httpLimits.headerSeconds,
                   "Longest wait for a request's header, from its first byte")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--http-body-seconds", o.httpLimits.bodySeconds,
                   "Longest wait for a request's body, from the end of its header")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--http-idle-seconds", o.httpLimits.idleSeconds,
                   "A kept-alive HTTP connection without a request is closed after this")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--http-connections", o.httpLimits.maxConnections,
                   "HTTP connections open at once (also kept below the process's descriptor limit)")
        ->check(CLI::Range(16, 1000000))
        ->capture_default_str();
    app.add_option("--http-connections-per-address", o.httpLimits.maxConnectionsPerAddress,
                   "HTTP connections open at once from one remote address")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--start-coins", o.service.startCoins, "Coins of a new player")
        ->check(CLI::Range(int64_t{0}, int64_t{1000000000000}))
        ->capture_default_str();
    app.add_option("--video-reward-coins", o.service.videoRewardCoins, "Coins for one watched rewarded video")
        ->check(CLI::Range(int64_t{1}, int64_t{1000000}))
        ->capture_default_str();
    app.add_option("--video-rewards-per-day", o.service.videoRewardsPerDay,
                   "Rewarded videos paid per player and UTC day")
        ->check(CLI::Range(0, 10000))
        ->capture_default_str();
    app.add_option("--stakers-per-client-match", o.service.stakersPerClientMatch,
                   "Players whose stakes one match id named by the clients may hold; 0: any number (today's "
                   "games between two people stake on one), 1: no coin passes between players through one")
        ->check(CLI::Range(0, 64))
        ->capture_default_str();
    app.add_option("--new-devices-per-address-hour", o.service.newDevicesPerAddressHour,
                   "New players (first logins of a device) per remote address and clock hour; 0: no limit. "
                   "The address is the TCP peer's: behind a proxy every player shares the proxy's")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
}

bool ReadKeyFile(const std::string& path, const std::string& what, std::string& key, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the " + what + " key file " + path;
        return false;
    }
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) {
        key.pop_back();
    }
    if (key.size() < 16) {
        key.clear();
        error = "the " + what + " key in " + path + " must be at least 16 characters";
        return false;
    }
    return true;
}

std::string RedactedDatabase(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) {
        return url;
    }
    const size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) {
        return url;
    }
    return url.substr(0, colon) + ":***" + url.substr(at);
}

RunningBackend::RunningBackend(BackendOptions options, Service::LogSink log)
    : options_(std::move(options)), log_(std::move(log)) {}

RunningBackend::~RunningBackend() {
    Stop();
}

bool RunningBackend::Start(std::string& error) {
    if (options_.http == "none") {
        if (log_) {
            log_("off (--http none): room hellos keep their user ids");
        }
        return true;
    }
    if (!options_.operatorKeyFile.empty() &&
        !ReadKeyFile(options_.operatorKeyFile, "operator", options_.service.operatorKey, error)) {
        return false;
    }
    if (!options_.serverKeyFile.empty() &&
        !ReadKeyFile(options_.serverKeyFile, "server", options_.service.serverKey, error)) {
        return false;
    }
    db_ = OpenStore(options_.database, error);
    if (!db_) {
        return false;
    }
    options_.service.maxPushWaiters = options_.httpThreads / 2;
    try {
        service_ = std::make_unique<Service>(*db_, clock_, options_.service, log_);
    } catch (const std::exception& e) {
        error = "cannot prepare the backend store " + RedactedDatabase(options_.database) + ": " + e.what();
        return false;
    }
    options_.service.operatorKey.clear();
    options_.service.serverKey.clear();
    matches_ = std::make_unique<LocalMatchLedger>(*service_);
    http_ = std::make_unique<HttpServer>(*service_, options_.httpThreads, options_.httpLimits, log_);
    if (!http_->Start(options_.http, error)) {
        http_.reset();
        return false;
    }
    if (log_) {
        const size_t colon = options_.http.rfind(':');
        log_("listening on HTTP " + options_.http.substr(0, colon) + ":" + std::to_string(http_->Port()) +
             ", store " + RedactedDatabase(options_.database));
    }
    return true;
}

void RunningBackend::Stop() {
    if (http_) {
        http_->Stop();
        http_.reset();
    }
    matches_.reset();  // answers what is still queued
    service_.reset();
    db_.reset();
}

int RunningBackend::port() const {
    return http_ ? http_->Port() : 0;
}

}  // namespace backend
