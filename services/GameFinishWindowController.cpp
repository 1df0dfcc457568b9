/*
 * Fills the results window when a game ends, then talks to the backend about the result.
 * showWindow writes the prizes and the player slots, finishers first and the others after them,
 * and records the first finisher in WinnerName. That has to happen before GetName, because its
 * answer reaches onres, which compares the stored name with WinnerName before it credits a win.
 * The history request goes out last, once the names of both groups are collected.
 */
#include "services/GameFinishWindowController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/shell/ShellState.h"

namespace {

template <typename T>
T* At(const std::vector<T*>& list, size_t i) {
    // The scene's lists may be shorter than the number of players; an index past the end gives
    // null, which the callers skip.
    return i < list.size() ? list[i] : nullptr;
}

void Show(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

}  // namespace

void GameFinishWindowController::OnCreate() {
    Instance = this;
    engine::Wiring::Require(*this, Window, "Window");
    if (PrizeMainObjects.size() < 2 || prizeText.size() < 2) {
        engine::Wiring::Report(object(), "two prize badges and texts (PrizeMainObjects, prizeText)");
    }
    // Slots start hidden and FillSlot turns on the used ones, so a slot without a player stays out
    // of sight.
    for (engine::Object* slot : AvatarsMain) {
        Show(slot, false);
    }
}

void GameFinishWindowController::OnDestroy() {
    // Another window may have taken Instance since; only the current holder may clear it.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void GameFinishWindowController::FillSlot(size_t slot, const Player& player) {
    Show(At(AvatarsMain, slot), true);
    if (engine::Image* image = At(AvatarsImage, slot)) {
        image->sprite = player.avatar;
    }
    if (engine::Text* name = At(Names, slot)) {
        name->text = player.name;
    }
    engine::Log::Info(player.name);
    // Marks the local player's own slot. The match is on the room nickname, not on the display
    // name written above.
    if (player.id == ShellState::Instance().nameMy) {
        Show(At(Backgrounds, slot), true);
    }
}

void GameFinishWindowController::showWindow(const std::vector<Player>& finished,
                                            const std::vector<Player>& others, int firstPlacePrize,
                                            int secondPlacePrize) {
    // The badge is only ever hidden here, never shown again, which relies on one showWindow call
    // per window.
    if (secondPlacePrize == 0) {
        Show(At(PrizeMainObjects, 1), false);
    }
    if (engine::Text* t = At(prizeText, 0)) {
        t->text = std::to_string(firstPlacePrize);
    }
    if (engine::Text* t = At(prizeText, 1)) {
        t->text = std::to_string(secondPlacePrize);
    }
    Show(Window, true);
    std::vector<std::string> names;
    for (size_t i = 0; i < finished.size(); ++i) {
        FillSlot(i, finished[i]);
        names.push_back(finished[i].name);
        // Set inside the loop so that finished[0] is not read when nobody finished; WinnerName
        // then keeps its earlier value.
        WinnerName = finished[0].name;
    }
    GetName(ShellState::Instance().backendId);
    for (size_t j = 0; j < others.size(); ++j) {
        // The others continue after the finishers: with one finisher and three others they take
        // slots 1, 2 and 3. Slot 1 going to one of them means nobody came second, so the second
        // prize badge is hidden.
        const size_t s = finished.size() + j;
        if (s == 1) {
            Show(At(PrizeMainObjects, 1), false);
        }
        FillSlot(s, others[j]);
        names.push_back(others[j].name);
        // A single player left over has a definite last place and keeps the indicator; two or more
        // have no order among themselves, so theirs are hidden.
        if (others.size() > 1) {
            Show(At(placeIndicators, s), false);
        }
    }
    GetRequest(names, firstPlacePrize, secondPlacePrize);
}

void GameFinishWindowController::GetName(const std::string& playerId) {
    backendclient::PlayerServices* services = link_.services();
    if (!services || playerId.empty()) {
        onerr(services ? "no player id" : "no game backend");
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

// Does nothing before showWindow has named a winner, since WinnerName is still empty then.
void GameFinishWindowController::onres(const std::map<std::string, std::string>& data) {
    auto it = data.find("PlayerName");
    // With no finisher there is no winner to compare with.
    if (it == data.end() || WinnerName.empty() || it->second != WinnerName) {
        return;
    }
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        return;
    }
    // The callback captures nothing, so it does not depend on this window still existing when the
    // answer comes.
    services->UpdateStatistics({{"Daily Wins", 1}, {"Weekly Wins", 1}, {"Monthly Wins", 1}},
                               [](bool ok, const std::string& error) {
                                   if (ok) {
                                       engine::Log::Info("User statistics updated");
                                   } else {
                                       engine::Log::Error("User statistics: " + error);
                                   }
                               });
}

void GameFinishWindowController::onerr(const std::string& error) {
    engine::Log::Error("Results window, user data: " + error);
}

void GameFinishWindowController::GetRequest(const std::vector<std::string>& names, int firstPrize,
                                            int secondPrize) {
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        engine::Log::Info("Error While Sending: no history server");
        return;
    }
    services->SendHistory(names, firstPrize, secondPrize, [](const backendclient::Answer& a) {
        // Only status 0 is logged as a failure to send; with any other status the answer's text is
        // logged.
        if (a.status == 0) {
            engine::Log::Info("Error While Sending: " + a.error);
        } else {
            engine::Log::Info("Received: " + a.text);
        }
    });
}

void GameFinishWindowController::DumpFields(nlohmann::json& out) const {
    out["WinnerName"] = WinnerName;
}
