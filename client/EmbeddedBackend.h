#pragma once

#include <memory>
#include <string>

#include "platform/http/HttpTypes.h"

namespace backend {
class Database;
class Service;
}  // namespace backend

namespace client {

// The game backend inside the client, for a client with no server: the same service over a SQLite file
// (profile.db in the data directory), answering each request at once, in the caller's frame. A profile
// file of the older client is taken over by this device's first login, coins and all.
class EmbeddedBackend : public http::Transport {
public:
    static constexpr const char* kBaseUrl = "embedded:";

    static std::unique_ptr<EmbeddedBackend> Open(const std::string& path, int64_t startCoins,
                                                 std::string& error);
    ~EmbeddedBackend() override;

    void Send(http::Request request, http::Callback done) override;
    int pending() const override { return 0; }

private:
    EmbeddedBackend();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace client
