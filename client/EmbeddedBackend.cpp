/*
 * Serves HTTP-style requests inside the process. Open builds a database and a service on it, and
 * Send translates a request into a backend call and runs the callback before it returns. The
 * constructor is private and Open returns an object only once its service exists, so Send uses the
 * service without a check.
 */
#include "client/EmbeddedBackend.h"

#include "server/backend/Clock.h"
#include "server/backend/Database.h"
#include "server/backend/Service.h"

namespace client {

// Members are destroyed in reverse order, so the service goes before the database and the clock it
// was built on. Keep this order.
struct EmbeddedBackend::Parts {
    backend::SystemClock clock;
    std::unique_ptr<backend::Database> db;
    std::unique_ptr<backend::Service> service;
};

EmbeddedBackend::EmbeddedBackend() : parts_(std::make_unique<Parts>()) {}
// Defaulted here because deleting Parts needs its full definition, which the header does not have.
EmbeddedBackend::~EmbeddedBackend() = default;

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::Open(const std::string& path, int64_t startCoins,
                                                       std::string& error) {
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
    // The service's constructor may throw; callers get a null result and a message instead, and
    // the half-built object is freed with its database.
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
    // "embedded:/a?b=1" becomes path "/a" and query "b=1". A URL without the prefix is used whole,
    // and without a "?" the query is empty.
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
    // ok is set whatever the status is; a refusal by the service shows in status.
    response.ok = true;
    response.status = reply.status;
    response.body = reply.body;
    done(response);
}

}  // namespace client
