#include "snl_simulation/SnlSimulation.h"

#include <algorithm>
#include <optional>

#include "online_snl/MultiplayerRoomWaiting.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/harness/Driver.h"
#include "scenes/AllScenes.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameManager.h"
#include "snl/PlayerScript.h"

namespace snlsim {
namespace {

const char* const kGames[] = {"2p", "3p", "4p", "2pComp", "4pComp"};

// Without isAI each seat is a person's; with it, seat 0 still is, and another seat counts as a
// person's unless its player name is found in AiName.
bool IsPersonSeat(const SNLMain::GameManager& gm, int seat) {
    if (!gm.isAI || seat == 0) {
        return true;
    }
    const std::string& name = gm.player[seat]->playerName;
    return std::find(gm.AiName.begin(), gm.AiName.end(), name) == gm.AiName.end();
}

// Writes all six faces, so a value that was never rolled appears as 0 instead of being a missing
// key.
nlohmann::json Counts(const std::map<int, int64_t>& counts) {
    nlohmann::json out = nlohmann::json::object();
    for (int v = 1; v <= 6; ++v) {
        auto it = counts.find(v);
        out[std::to_string(v)] = it == counts.end() ? 0 : it->second;
    }
    return out;
}

// What the person at the current seat will do in this turn.
struct PersonTurn {
    SNLMain::DiceAnimatorController* die = nullptr;
    double tapAt = -1;  // engine time of the tap; < 0 while undecided
    bool miss = false;
};

}  // namespace

nlohmann::json Results::ToJson() const {
    nlohmann::json out;
    out["games"] = games;
    out["victories"] = victories;
    out["menu_returns"] = menuReturns;
    // The key appears only when a game stalled, so a reader of the report has to take its absence
    // as zero.
    if (stalled > 0) {
        out["stalled"] = stalled;
    }
    out["rolls"] = {
        {"entered", Counts(entered)}, {"start", Counts(start)}, {"after_two_sixes", Counts(afterTwoSixes)}};
    out["longest_six_run"] = longestSixRun;
    nlohmann::json f = nlohmann::json::object();
    for (auto& [n, count] : finishers) {
        f[std::to_string(n)] = count;
    }
    out["finishers"] = f;
    nlohmann::json w = nlohmann::json::object();
    for (auto& [colour, count] : winners) {
        w[colour] = count;
    }
    out["winners"] = w;
    return out;
}

// Returns the message for the first option that fails; later ones are not looked at.
std::string Check(const Options& o) {
    if (o.games < 0 || o.games > kMaxGames) {
        return "--games must lie between 0 and " + std::to_string(kMaxGames);
    }
    if (std::find(std::begin(kGames), std::end(kGames), o.game) == std::end(kGames)) {
        return "--game must be one of 2p, 3p, 4p, 2pComp, 4pComp (not \"" + o.game + "\")";
    }
    if (o.mode != "classic" && o.mode != "master" && o.mode != "quick") {
        return "--mode must be classic, master or quick (not \"" + o.mode + "\")";
    }
    // The range is negated as a whole so that NaN, which fails each comparison, is refused too.
    // Testing for below 0 or above 1 would let it through. The two checks on seconds below are
    // built the same way.
    if (!(o.missRate >= 0 && o.missRate <= 1)) {
        return "--miss-rate must lie between 0 and 1";
    }
    if (!(o.maxGameSeconds > 0)) {
        return "--max-game-seconds must be above 0";
    }
    // Below a millisecond a game takes millions of frames: it would seem never to finish.
    if (!(o.frameSeconds >= kMinFrameSeconds && o.frameSeconds <= 0.2)) {
        return "--frame-seconds must lie between 0.001 and 0.2";
    }
    return "";
}

Results Run(const Options& options) {
    engine::EngineOptions engineOptions;
    engineOptions.virtualTime = true;
    engineOptions.frameSeconds = options.frameSeconds;
    engine::Engine e(engineOptions);
    e.headless = true;
    scenes::RegisterAllScenes();
    engine::Random::Seed(options.seed);
    harness::Driver driver(e);

    // The mode comes from a waiting room; without one the game plays Classic.
    const std::optional<handover::SnlRoom> previousRoom = MultiplayerRoomWaiting::Instance;
    if (options.mode != "classic") {
        MultiplayerRoomWaiting::Instance.emplace().GameType =
            options.mode == "master" ? handover::GameMode::Master : handover::GameMode::Quick;
    }

    Results results;
    std::string error;
    for (int game = 0; game < options.games; ++game) {
        driver.Load("Scene_HomeScreen", error);
        // Pressed directly: after a game that ended in the menu an interstitial may lie over the screen, and
        // the simulation is about the games, not the ads.
        if (!driver.Click("Canvas/" + options.game, error) || e.sceneName() != "Scene_GamePlay_AI") {
            break;
        }
        const double started = e.Time();
        int rollSeat = -1;
        int run = 0;
        for (auto* die : e.FindAll<SNLMain::DiceAnimatorController>(true)) {
            die->rolled = [&](int value, bool onStart, bool afterTwoSixes) {
                SNLMain::GameManager* gm = SNLMain::GameManager::Running();
                int seat = gm ? gm->currentPlayer : -1;
                if (afterTwoSixes) {
                    results.afterTwoSixes[value]++;
                } else {
                    (onStart ? results.start : results.entered)[value]++;
                }
                if (seat != rollSeat) {
                    run = 0;
                }
                rollSeat = seat;
                run = value == 6 ? run + 1 : 0;
                results.longestSixRun = std::max(results.longestSixRun, run);
            };
        }

        PersonTurn turn;
        const double giveUpAt = started + options.maxGameSeconds;
        while (e.sceneName() == "Scene_GamePlay_AI" && e.Time() - started < options.maxGameSeconds) {
            SNLMain::GameManager* gm = SNLMain::GameManager::Running();
            SNLMain::DiceAnimatorController* die = gm ? gm->CurrentDice() : nullptr;
            engine::Button* button = gm && gm->currentPlayer < static_cast<int>(gm->allDiceButton.size())
                                         ? gm->allDiceButton[gm->currentPlayer]
                                         : nullptr;
            bool waiting = die && button && button->interactable && IsPersonSeat(*gm, gm->currentPlayer);
            if (!waiting) {
                turn = {};
            } else if (turn.die != die || turn.tapAt < 0) {
                turn.die = die;
                turn.miss = engine::Random::Range(0.0f, 1.0f) < options.missRate;
                // A person taps after a wait below the 7 seconds of the countdown (a frame of lateness
                // included).
                turn.tapAt = e.Time() + engine::Random::Range(0.0f, 6.8f);
            } else if (!turn.miss && e.Time() >= turn.tapAt) {
                turn.tapAt = -1;
                turn.die = nullptr;
                driver.Tap(die->object().Path(), error);
                continue;
            }
            // The engine jumps over frames where nothing falls due; the person's tap is due too.
            const bool tapComing = waiting && !turn.miss && turn.tapAt >= 0;
            e.FrameToNextDue(tapComing ? std::min(turn.tapAt, giveUpAt) : giveUpAt);
        }
        results.games++;
        if (e.sceneName() == "scene_Victory") {
            results.victories++;
            const auto& result = SNLMain::GameManager::Instance;
            int finishers = result ? static_cast<int>(result->winnerPlayer.size()) : 0;
            results.finishers[finishers]++;
            if (result && !result->winnerPlayer.empty()) {
                results.winners[result->winnerPlayer.front()]++;
            }
        } else if (e.sceneName() == "MenuScene") {
            results.menuReturns++;
        } else {
            results.stalled++;
        }
        results.virtualSeconds += e.Time() - started;
    }
    MultiplayerRoomWaiting::Instance = previousRoom;
    return results;
}

}  // namespace snlsim
