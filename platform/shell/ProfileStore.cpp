#include "platform/shell/ProfileStore.h"

#include <charconv>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/shell/MemoryProfileBackend.h"

ProfileStore::ProfileStore() {
    Reset();
}

ProfileStore::~ProfileStore() = default;

// The memory backend answers inside Load, so the store is loaded by the time this returns, and
// thus after construction too.
void ProfileStore::Reset(const shell::ProfileDefaults& defaults) {
    Open(std::make_unique<shell::MemoryProfileBackend>(), defaults);
}

void ProfileStore::Open(std::unique_ptr<shell::ProfileBackend> backend,
                        const shell::ProfileDefaults& defaults,
                        std::function<void(bool, const std::string&)> onLoaded) {
    // Late answers from the old backend find another number here and are dropped. With pending_
    // back at 0, counting them would take it below zero.
    ++generation_;
    pending_ = 0;
    loaded_ = false;
    profile_ = shell::Profile{};  // nothing is shown as the balance until the backend has answered
    backend_ = std::move(backend);
    const uint64_t generation = generation_;
    backend_->Load(defaults, [this, generation, onLoaded](const shell::ProfileBackend::Result& r) {
        if (generation != generation_) {
            return;
        }
        if (r.ok) {
            profile_ = r.profile;
            loaded_ = true;
        } else {
            engine::Log::Error("Profile could not be loaded: " + r.error);
        }
        if (onLoaded) {
            onLoaded(r.ok, r.error);
        }
    });
}

// The answer to one request: the backend's profile replaces the one held here once no other request is on its
// way; a failed request undoes its own change to the balance.
shell::ProfileBackend::Done ProfileStore::Answer(std::string what, int64_t coinDelta) {
    // Counted when the callback is made, before the backend is called, since the backend may
    // answer inside that call.
    ++pending_;
    const uint64_t generation = generation_;
    return [this, generation, what = std::move(what), coinDelta](const shell::ProfileBackend::Result& r) {
        if (generation != generation_) {
            return;
        }
        --pending_;
        if (!r.ok) {
            engine::Log::Error("Profile request failed (" + what + "): " + r.error);
            // coinDelta is signed: a failed subtraction of 50 passes -50, so 50 coins come back.
            profile_.coins -= coinDelta;
        }
        // An earlier answer may not include later requests. From 5000, adding 100 and subtracting
        // 50 shows 5050; the first answer says 5100 and is not copied while the other is pending,
        // and the second brings 5050. A failed answer with an empty id has no profile to offer,
        // and copying it would wipe the one held.
        if (pending_ == 0 && (r.ok || !r.profile.id.empty())) {
            profile_ = r.profile;
        }
    };
}

void ProfileStore::AddCoins(int64_t n, const shell::CoinTag& tag) {
    if (n <= 0) {
        engine::Log::Error("AddCoins refused: the amount must be positive, got " + std::to_string(n));
        return;
    }
    if (profile_.coins > std::numeric_limits<int64_t>::max() - n) {
        // Checked before adding: the sum would not fit.
        engine::Log::Error("AddCoins refused: " + std::to_string(n) + " more than the balance of " +
                           std::to_string(profile_.coins) + " does not fit");
        return;
    }
    // Changed before the request goes out: a backend that answers at once replaces profile_ within
    // the call, and adding afterwards would count n twice.
    profile_.coins += n;
    backend_->AddCoins(n, tag, Answer("AddCoins " + std::to_string(n), n));
}

void ProfileStore::SubtractCoins(int64_t n, const shell::CoinTag& tag) {
    if (n <= 0) {
        engine::Log::Error("SubtractCoins refused: the amount must be positive, got " + std::to_string(n));
        return;
    }
    if (profile_.coins < n) {
        // A negative balance would be corrupt data: refuse rather than clamp.
        engine::Log::Error("SubtractCoins refused: " + std::to_string(n) + " is more than the balance of " +
                           std::to_string(profile_.coins));
        return;
    }
    profile_.coins -= n;
    backend_->SubtractCoins(n, tag, Answer("SubtractCoins " + std::to_string(n), -n));
}

void ProfileStore::TakeBalanceFromBackend(int64_t coins) {
    if (pending_ == 0 && coins >= 0) {
        profile_.coins = coins;
    }
}

void ProfileStore::Refresh() {
    if (!backend_ || !loaded_) {
        return;
    }
    const uint64_t generation = generation_;
    backend_->Refresh([this, generation](const shell::ProfileBackend::Result& r) {
        if (generation != generation_) {
            return;
        }
        if (!r.ok) {
            if (!r.error.empty()) {
                engine::Log::Warning("Profile could not be read again: " + r.error);
            }
            return;
        }
        if (pending_ == 0) {
            profile_ = r.profile;
        }
    });
}

int ProfileStore::UserDataInt(const std::string& key) const {
    auto it = profile_.userData.find(key);
    if (it == profile_.userData.end()) {
        return 0;
    }
    int value = 0;
    const std::string& text = it->second;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "12" gives 12, while "12x", " 7" and an
    // empty text give 0.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

int ProfileStore::GetTwoPlayerWins() const {
    return UserDataInt("TwoPlayerWins");
}
int ProfileStore::GetFourPlayerWins() const {
    return UserDataInt("FourPlayerWins");
}
int ProfileStore::GetPlayedGamesCount() const {
    return UserDataInt("GamesPlayed");
}

std::string ProfileStore::GetUserData(const std::string& key, const std::string& fallback) const {
    auto it = profile_.userData.find(key);
    return it == profile_.userData.end() ? fallback : it->second;
}

void ProfileStore::UpdateUserData(const std::map<std::string, std::string>& data) {
    if (data.empty()) {
        return;
    }
    for (const auto& [key, value] : data) {
        profile_.userData[key] = value;
    }
    // The name is held twice, as user data and as the displayName that GetPlayerName reads, so
    // both must change together.
    auto it = data.find("PlayerName");
    if (it != data.end()) {
        profile_.displayName = it->second;
    }
    backend_->UpdateUserData(data, Answer("UpdateUserData", 0));
}

void ProfileStore::UpdateStatistics(const std::map<std::string, int64_t>& increments) {
    if (increments.empty()) {
        return;
    }
    for (const auto& [name, value] : increments) {
        profile_.statistics[name] += value;
    }
    backend_->UpdateStatistics(increments, Answer("UpdateStatistics", 0));
}

int64_t ProfileStore::GetStatistic(const std::string& name) const {
    auto it = profile_.statistics.find(name);
    return it == profile_.statistics.end() ? 0 : it->second;
}
