#include "client/EmbeddedBackend.h"

#include <filesystem>

#include "platform/shell/SqliteProfileBackend.h"
#include "server/backend/Clock.h"
#include "server/backend/Database.h"
#include "server/backend/Schema.h"
#include "server/backend/Service.h"

namespace client {

namespace {

// Whether a profile.db that is there is one this client wrote, in either format; false with `error` saying
// what is wrong. Only reads the file: one that is not ours is reported and left exactly as it is, never
// replaced by a new profile.
bool IsOurProfileFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return true;
    }
    const std::string leftAsItIs = "; it is left as it is: move it away to start a new profile";
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        error = "the profile database " + path + " is empty (not written by this client)" + leftAsItIs;
        return false;
    }
    auto c = backend::OpenSqliteAsIs(path, error);
    if (!c) {
        return false;
    }
    backend::StoreCheck check;
    try {
        check = backend::CheckSqliteStore(*c, true);
    } catch (const backend::SqlError& e) {
        check.problem = std::string("cannot be read: ") + e.what();
    }
    if (!check.problem.empty()) {
        error = "the profile database " + path + " " + check.problem + leftAsItIs;
        return false;
    }
    c.reset();
    return !check.olderProfile || shell::SqliteProfileBackend::Inspect(path, error);
}

}  // namespace

struct EmbeddedBackend::Parts {
    backend::SystemClock clock;
    std::unique_ptr<backend::Database> db;
    std::unique_ptr<backend::Service> service;
};

EmbeddedBackend::EmbeddedBackend() : parts_(std::make_unique<Parts>()) {}
EmbeddedBackend::~EmbeddedBackend() = default;

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::Open(const std::string& path, int64_t startCoins,
                                                       std::string& error) {
    if (!IsOurProfileFile(path, error)) {
        return nullptr;
    }
    std::unique_ptr<EmbeddedBackend> b(new EmbeddedBackend());
    b->parts_->db = backend::Database::Open("sqlite:" + path, error);
    if (!b->parts_->db) {
        return nullptr;
    }
    backend::ServiceSettings settings;
    settings.startCoins = startCoins;
    settings.claimLegacyProfile = true;
    // The player owns this file: checks that guard other players' coins guard nothing here.
    settings.acceptUntaggedAdditions = true;
    settings.maxPushWaitSeconds = 0;  // a long-poll would stop the frame
    try {
        b->parts_->service = std::make_unique<backend::Service>(*b->parts_->db, b->parts_->clock, settings);
    } catch (const std::exception& e) {
        error = "cannot use the profile database " + path + ": " + e.what();
        return nullptr;
    }
    return b;
}

void EmbeddedBackend::Send(http::Request request, http::Callback done) {
    backend::Call call;
    call.method = request.method;
    std::string target =
        request.url.rfind(kBaseUrl, 0) == 0 ? request.url.substr(std::string(kBaseUrl).size()) : request.url;
    const size_t q = target.find('?');
    call.path = target.substr(0, q);
    call.query = q == std::string::npos ? "" : target.substr(q + 1);
    for (const auto& [name, value] : request.headers) {
        if (name == "Authorization") {
            call.authorization = value;
        } else if (name == "Idempotency-Key") {
            call.idempotencyKey = value;
        }
    }
    call.body = std::move(request.body);
    const backend::Reply reply = parts_->service->Handle(call);
    http::Response response;
    response.ok = true;
    response.status = reply.status;
    response.body = reply.body;
    done(response);
}

}  // namespace client
