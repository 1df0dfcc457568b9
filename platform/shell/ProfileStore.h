#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/shell/CoinTag.h"
#include "platform/shell/Profile.h"
#include "platform/shell/ProfileBackend.h"

// The player's profile: coins, name, win counts, games played, user data. Callers send requests and do not
// wait for them; reads answer from the profile held here, which already includes the requests sent. Main
// thread only.
//
// Until the shell opens it on its backend (client start-up), the store holds an in-memory profile with the
// default name and balance, so game code and tests can use it without a shell.
class ProfileStore {
public:
    ProfileStore();
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Uses `backend` from now on and loads the profile from it (creating it from `defaults` when missing).
    // `onLoaded` runs once the profile is held (ok) or could not be loaded (error text).
    void Open(std::unique_ptr<shell::ProfileBackend> backend, const shell::ProfileDefaults& defaults = {},
              std::function<void(bool ok, const std::string& error)> onLoaded = {});
    // Back to a fresh in-memory profile (tests).
    void Reset(const shell::ProfileDefaults& defaults = {});
    bool loaded() const { return loaded_; }
    // Requests sent and not yet answered by the backend.
    int pendingRequests() const { return pending_; }

    int64_t GetCoins() const { return profile_.coins; }
    // n must be positive; anything else is refused and logged. The tag says why, for the backend's checks.
    void AddCoins(int64_t n, const shell::CoinTag& tag = {});
    // Refused and logged when the balance would go below zero.
    void SubtractCoins(int64_t n, const shell::CoinTag& tag = {});

    // The balance the backend reported after taking coins outside this store's requests (an accepted
    // cash-out); kept only when no request of the store is on its way, whose answer brings it anyway.
    void TakeBalanceFromBackend(int64_t coins);
    // Reads the profile from the backend again (the menu does as it shows); kept only when no request of the
    // store is on its way, whose answer brings it anyway.
    void Refresh();

    std::string GetPlayerName() const { return profile_.displayName; }
    std::string GetPlayerId() const { return profile_.id; }
    // The user-data counters ("TwoPlayerWins", "FourPlayerWins", "GamesPlayed"); 0 when missing.
    int GetTwoPlayerWins() const;
    int GetFourPlayerWins() const;
    int GetPlayedGamesCount() const;
    std::string GetUserData(const std::string& key, const std::string& fallback = "") const;
    // Sets these keys of the player's user data.
    void UpdateUserData(const std::map<std::string, std::string>& data);
    // Adds to the player's statistics ("Daily Wins", ...).
    void UpdateStatistics(const std::map<std::string, int64_t>& increments);
    int64_t GetStatistic(const std::string& name) const;

    const shell::Profile& profile() const { return profile_; }
    // Where the profile lives and whether it answers ("Online: ...", "Offline: cannot reach ...").
    std::string ConnectionLine() const { return backend_ ? backend_->ConnectionLine() : ""; }

private:
    int UserDataInt(const std::string& key) const;
    shell::ProfileBackend::Done Answer(std::string what, int64_t coinDelta);

    std::unique_ptr<shell::ProfileBackend> backend_;
    shell::Profile profile_;
    bool loaded_ = false;
    int pending_ = 0;
    uint64_t generation_ = 0;  // answers from a replaced backend are ignored
};
