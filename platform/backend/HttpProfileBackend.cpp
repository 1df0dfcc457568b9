/*
 * Keeps a local copy of the player's profile in step with the game backend. Load fills it from the
 * login answer and goes straight to the session. Coin changes, refreshes, user data and statistics
 * become jobs in one queue instead: Enqueue starts it when idle, Run sends a job, and a good
 * answer updates the copy before the caller's callback receives it and Next takes the following
 * job. A failed request leaves the copy as it was, and coin changes are turned down while the
 * session has no player id.
 */
#include "platform/backend/HttpProfileBackend.h"

#include <random>

namespace backendclient {

using nlohmann::json;

shell::Profile ProfileFromJson(const json& j) {
    shell::Profile p;
    if (!j.is_object()) {
        return p;
    }
    p.id = j.value("id", "");
    p.displayName = j.value("displayName", "");
    // Only a whole JSON number counts: 12 reads as 12, while 12.5, "12" or a missing field reads
    // as 0.
    p.coins = j.contains("coins") && j["coins"].is_number_integer() ? j["coins"].get<int64_t>() : 0;
    if (j.contains("userData") && j["userData"].is_object()) {
        for (const auto& [key, value] : j["userData"].items()) {
            if (value.is_string()) {
                p.userData[key] = value.get<std::string>();
            }
        }
    }
    if (j.contains("statistics") && j["statistics"].is_object()) {
        for (const auto& [key, value] : j["statistics"].items()) {
            if (value.is_number_integer()) {
                p.statistics[key] = value.get<int64_t>();
            }
        }
    }
    return p;
}

HttpProfileBackend::HttpProfileBackend(std::shared_ptr<BackendSession> session)
    : session_(std::move(session)) {
    // The counter behind the request ids starts again in each object, so twelve random hex digits
    // keep the ids of different runs apart.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 12; ++i) {
        requestPrefix_ += hex[rd() & 15];
    }
}

HttpProfileBackend::~HttpProfileBackend() {
    *alive_ = false;
}

shell::ProfileBackend::Result HttpProfileBackend::Failed(const std::string& error) const {
    return Result{false, profile_, error};
}

void HttpProfileBackend::TakeProfile(const json& j) {
    shell::Profile p = ProfileFromJson(j);
    // A profile without an id is not taken, so the last good copy stays.
    if (!p.id.empty()) {
        profile_ = std::move(p);
    }
}

void HttpProfileBackend::Load(const shell::ProfileDefaults& defaults, Done done) {
    // alive_ has no other owner, so this weak pointer expires with the object. An answer that
    // comes later returns before it touches a member, and done is not called.
    const std::weak_ptr<bool> alive = alive_;
    session_->Login(defaults.displayName, [this, alive, done](const Answer& a) {
        if (alive.expired()) {
            return;
        }
        if (!a.ok) {
            done(Failed(a.error));
            return;
        }
        TakeProfile(a.body["profile"]);
        done(Result{true, profile_, ""});
    });
}

void HttpProfileBackend::AddCoins(int64_t n, const shell::CoinTag& tag, Done done) {
    ChangeCoins(n, tag, std::move(done));
}

void HttpProfileBackend::SubtractCoins(int64_t n, const shell::CoinTag& tag, Done done) {
    if (tag.reason == shell::CoinReason::CashOut) {
        // The service took these coins when it accepted the cash-out request: only the balance is read.
        Refresh(std::move(done));
        return;
    }
    // The service takes one signed amount: subtracting 50 sends -50.
    ChangeCoins(-n, tag, std::move(done));
}

void HttpProfileBackend::ChangeCoins(int64_t amount, const shell::CoinTag& tag, Done done) {
    // Checked when the change is asked for, not when its turn comes; on failure the callback runs
    // before this call returns.
    if (session_->playerId().empty()) {
        done(Failed("not logged in to the backend" +
                    (session_->lastError().empty() ? std::string() : ": " + session_->lastError())));
        return;
    }
    // The balance is not computed here: it is taken from the answer, and an answer without "coins"
    // leaves it unchanged.
    json body{{"amount", amount},
              {"reason", shell::ToString(tag.reason)},
              {"request", tag.requestId.empty() ? NewRequestId() : tag.requestId}};
    if (!tag.match.empty()) {
        body["match"] = tag.match;
    }
    // A change that found no answer goes once more with the same request id: applied once at most.
    Enqueue({"POST", "/coins", body.dump(), true,
             [this](const Answer& a) { profile_.coins = a.body.value("coins", profile_.coins); },
             std::move(done)});
}

// Goes through the queue so that the profile is read after the changes asked for earlier.
void HttpProfileBackend::Refresh(Done done) {
    Enqueue(
        {"GET", "/profile", "", false, [this](const Answer& a) { TakeProfile(a.body); }, std::move(done)});
}

void HttpProfileBackend::UpdateUserData(const std::map<std::string, std::string>& data, Done done) {
    Enqueue({"POST", "/userdata", json(data).dump(), false, [this](const Answer& a) { TakeProfile(a.body); },
             std::move(done)});
}

void HttpProfileBackend::UpdateStatistics(const std::map<std::string, int64_t>& increments, Done done) {
    // Statistics add up: the request id keeps a resend from counting twice.
    Enqueue({"POST",
             "/statistics",
             json(increments).dump(),
             true,
             [this](const Answer& a) {
                 // The answer's values replace the local ones rather than being added to them;
                 // statistics it does not name stay as they are.
                 for (const auto& [key, value] : a.body["statistics"].items()) {
                     if (value.is_number_integer()) {
                         profile_.statistics[key] = value.get<int64_t>();
                     }
                 }
             },
             std::move(done),
             {{"Idempotency-Key", NewRequestId()}}});
}

std::string HttpProfileBackend::NewRequestId() {
    return requestPrefix_ + "-" + std::to_string(++nextRequest_);
}

void HttpProfileBackend::Enqueue(Job job) {
    queue_.push_back(std::move(job));
    // busy_ stays true while a job's callback runs, so a job made inside that callback only joins
    // the queue and is sent by the Next() that follows.
    if (!busy_) {
        Next();
    }
}

void HttpProfileBackend::Next() {
    if (queue_.empty()) {
        busy_ = false;
        return;
    }
    busy_ = true;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    Run(std::move(job), 1);
}

void HttpProfileBackend::Run(Job job, int attempt) {
    const std::weak_ptr<bool> alive = alive_;
    // Copied first because job is moved into the callback within the same call, and the order in
    // which arguments are evaluated is not fixed.
    const std::string method = job.method, target = job.target, body = job.body;
    const auto headers = job.headers;
    session_->Call(
        method, target, body,
        [this, alive, job = std::move(job), attempt](const Answer& a) {
            if (alive.expired()) {
                return;
            }
            // Status 0 means no answer; a refusal is final and is not resent. The queue stays busy
            // meanwhile, so the resend goes out ahead of later jobs.
            if (!a.ok && a.status == 0 && job.retry && attempt == 1) {
                Run(job, 2);
                return;
            }
            // Must come before done, which is handed the updated profile.
            if (a.ok) {
                job.apply(a);
            }
            job.done(a.ok ? Result{true, profile_, ""} : Failed(a.error));
            Next();
        },
        headers);
}

}  // namespace backendclient
