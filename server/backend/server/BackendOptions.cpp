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
    app.add_option("--http-threads", o.httpThreads,
                   "Backend requests served at once (a kept-alive connection or a push long-poll holds one)")
        ->check(CLI::Range(4, 4096))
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
    if (!options_.operatorKeyFile.empty()) {
        std::ifstream in(options_.operatorKeyFile);
        if (!in) {
            error = "cannot read the operator key file " + options_.operatorKeyFile;
            return false;
        }
        std::string key;
        std::getline(in, key);
        while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) {
            key.pop_back();
        }
        if (key.size() < 16) {
            error = "the operator key in " + options_.operatorKeyFile + " must be at least 16 characters";
            return false;
        }
        options_.service.operatorKey = key;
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
    http_ = std::make_unique<HttpServer>(*service_, options_.httpThreads);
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
    service_.reset();
    db_.reset();
}

int RunningBackend::port() const {
    return http_ ? http_->Port() : 0;
}

}  // namespace backend
