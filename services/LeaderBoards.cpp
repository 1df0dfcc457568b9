#include "services/LeaderBoards.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"

namespace {
// Walk waits this long twice for each entry, so a full list of 100 takes about 200 seconds.
constexpr double kPutTaskDelaySeconds = 1.0;
}

// Only references are kept, so the strings must outlive the component; the subclasses pass static
// members, which the matching row class reads too.
LeaderBoardScreen::LeaderBoardScreen(std::string& pos, std::string& name, std::string& prize)
    : pos_(pos), name_(name), prize_(prize) {}

void LeaderBoardScreen::OnCreate() {
    engine::Wiring::Require(*this, tospawniniside, "tospawniniside");
    engine::Wiring::Require(*this, tobespawnned, "tobespawnned");
    ShowStatus("Loading...");
    GetLeaderBoardStats();
}

void LeaderBoardScreen::ShowStatus(const std::string& text) {
    if (statusText) {
        statusText->text = text;
        statusText->object().SetActive(!text.empty());
    }
}

void LeaderBoardScreen::GetLeaderBoardStats() {
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        LeaderBoardError("no game backend");
        return;
    }
    services->GetLeaderboard(
        StatName, 0, 100,
        link_.Guard([this](bool ok, const std::vector<backendclient::LeaderboardEntry>& entries,
                           const std::string& e) {
            if (ok) {
                LeaderBoardResult(entries);
            } else {
                LeaderBoardError(e);
            }
        }));
}

void LeaderBoardScreen::LeaderBoardResult(const std::vector<backendclient::LeaderboardEntry>& result) {
    ShowStatus(result.empty() ? emptyText : "");
    StartRoutine(Walk(result));
}

void LeaderBoardScreen::LeaderBoardError(const std::string& error) {
    engine::Log::Warning("Leaderboard " + StatName + ": " + error);
    ShowStatus("The leaderboard cannot be loaded now. Try again later.");
}

void LeaderBoardScreen::GetName(const std::string& playerId) {
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        onerr("no game backend");
        return;
    }
    services->GetUserData(
        playerId,
        link_.Guard([this](bool ok, const std::map<std::string, std::string>& data, const std::string& e) {
            if (ok) {
                onres(data);
            } else {
                onerr(e);
            }
        }));
}

void LeaderBoardScreen::onres(const std::map<std::string, std::string>& result) {
    auto it = result.find("PlayerName");
    if (it != result.end()) {
        name_ = it->second;
    }
}

void LeaderBoardScreen::onerr(const std::string& error) {
    engine::Log::Error("Leaderboard name: " + error);
}

// The list is taken by value because a coroutine keeps such parameters in its own frame; a
// reference to the callback's list could dangle after the first wait.
engine::Routine LeaderBoardScreen::Walk(std::vector<backendclient::LeaderboardEntry> entries) {
    for (const backendclient::LeaderboardEntry& entry : entries) {
        GetName(entry.playerId);
        co_await engine::WaitForSeconds{kPutTaskDelaySeconds};
        // Without a list or template the walk still runs and updates the shared values, but adds
        // and counts no row.
        if (tospawniniside && tobespawnned) {
            engine().Instantiate(tobespawnned, tospawniniside);
            ++rowsAdded_;
        }
        // Positions are 0-based and shown from 1, while PrizeFor takes the 0-based one. With the
        // standard table, position 4 of "Weekly Wins" shows rank 5 and prize 2500.
        pos_ = std::to_string(entry.position + 1);
        prize_ = std::to_string(prizes.PrizeFor(entry.position, StatName));
        // Leaves the new row time to start and copy the values before the next entry's name
        // overwrites them.
        co_await engine::WaitForSeconds{kPutTaskDelaySeconds};
    }
}

void LeaderBoardScreen::DumpFields(nlohmann::json& out) const {
    out["StatName"] = StatName;
    out["rows"] = rowsAdded_;
}

LeaderBoardRow::LeaderBoardRow(const std::string& pos, const std::string& name, const std::string& prize)
    : pos_(pos), name_(name), prize_(prize) {}

// Copies the values once, so later writes by the walk do not change this row.
void LeaderBoardRow::OnStart() {
    if (Nametext) {
        Nametext->text = name_;
    }
    if (posText) {
        posText->text = pos_;
    }
    if (PrizeText) {
        PrizeText->text = prize_;
    }
}
