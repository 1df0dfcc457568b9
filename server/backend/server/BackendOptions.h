#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/backend/server/HttpServer.h"
#include "server/backend/LocalMatchLedger.h"
#include "server/backend/Service.h"

namespace CLI {
class App;
}

namespace backend {

class Database;

// How the server process runs its backend; each field is a long option and a key of the config file.
struct BackendOptions {
    std::string http = "127.0.0.1:5080";  // "none": no backend
    std::string database = "boardgames-backend.db";
    std::string operatorKeyFile;
    std::string serverKeyFile;
    int httpThreads = 128;
    HttpLimits httpLimits;
    ServiceSettings service;
};

void AddBackendOptions(CLI::App& app, BackendOptions& options);

// Reads a key of at least 16 characters from the first line of `path`; false with a message naming `what`.
bool ReadKeyFile(const std::string& path, const std::string& what, std::string& key, std::string& error);

// A database without its password, for the log.
std::string RedactedDatabase(const std::string& url);

// The backend of a server process: its store, the service and its HTTP port.
class RunningBackend {
public:
    RunningBackend(BackendOptions options, Service::LogSink log);
    ~RunningBackend();

    // Nothing to do when the options say "none"; false with a message when the store, the key file or the
    // port cannot be used.
    bool Start(std::string& error);
    void Stop();
    bool running() const { return http_ != nullptr; }
    int port() const;
    Service* service() { return service_.get(); }
    // The server's matches for a room server in this process; null while the backend is not running. Valid
    // until Stop(), which answers the calls still waiting: stop the room server first.
    MatchLedger* matches() { return matches_.get(); }
    // The player of a session token (empty: none), for the room service's hellos; any thread.
    std::string PlayerForToken(const std::string& token) {
        return service_ ? service_->PlayerForToken(token) : "";
    }

private:
    BackendOptions options_;
    Service::LogSink log_;
    SystemClock clock_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<LocalMatchLedger> matches_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace backend
