// snl-simulate: plays whole Snakes and Ladders games in the real scenes, headless, on virtual time, and
// prints one JSON object with the outcomes and the dice counts.
#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>

#include "platform/engine/Log.h"
#include "platform/room/Log.h"
#include "snl_simulation/SnlSimulation.h"

// Turns the command line into simulation options, has them checked as a whole, runs the games and
// prints the results as one JSON object on stdout. Messages and the optional timing line go to
// stderr, so the output can be piped straight into a parser. Logging is redirected before the run
// starts, and the exit code is settled only after the results are printed.
int main(int argc, char** argv) {
    CLI::App app{
        "Plays whole Snakes and Ladders games in the real game scene, headless and on virtual time, and "
        "prints one\n"
        "JSON object: games, victories, menu_returns, rolls (entered / start: values drawn from the two "
        "dice\n"
        "tables; after_two_sixes: the forced third rolls), longest_six_run, finishers (games by number of\n"
        "finishers) and winners (games by the first finisher's colour); stalled, when present, counts games\n"
        "still running after --max-game-seconds (exit code 1).",
        "snl-simulate"};
    snlsim::Options options;
    bool timing = false;
    app.add_option("--games", options.games, "Number of games to play (at most 1000000)")
        ->check(CLI::Range(0, snlsim::kMaxGames))
        ->capture_default_str();
    app.add_option("--game", options.game, "Game name: 2p, 3p, 4p, 2pComp or 4pComp")->capture_default_str();
    // The validator sees the raw text before it is converted, and an empty return string means
    // accepted: "-5" is refused by its leading minus sign, while "0" passes.
    app.add_option("--seed", options.seed, "Seed of the random source (a whole number of 0 or more)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return !text.empty() && text[0] == '-' ? std::string("a seed is a whole number of 0 or more")
                                                       : std::string();
            },
            "SEED"))
        ->capture_default_str();
    app.add_option("--mode", options.mode, "Game mode: classic, master or quick")->capture_default_str();
    app.add_option("--miss-rate", options.missRate,
                   "Chance that a person seat lets its countdown run out instead of tapping its die")
        ->capture_default_str();
    app.add_option("--frame-seconds", options.frameSeconds, "Virtual time of one frame, 0.001 to 0.2")
        ->capture_default_str();
    app.add_option("--max-game-seconds", options.maxGameSeconds,
                   "Virtual seconds after which a game still running counts as stalled")
        ->capture_default_str();
    app.add_flag("--timing", timing, "Also print games per second to stderr");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Bad command lines all exit 2, whatever CLI11's own code for the kind of error.
        const int code = app.exit(e);
        // Only a request such as --help gives 0 here. Folding the rest into 2 keeps 1 for runs
        // with stalled games.
        return code == 0 ? 0 : 2;
    }

    // Among the options above only --games and --seed carry validators, so names, rates and times
    // arrive here with whatever value could be parsed.
    if (std::string problem = snlsim::Check(options); !problem.empty()) {
        std::cerr << "snl-simulate: " << problem << "\n";
        return 2;
    }
    engine::Log::SetEcho(false);
    // The output is one JSON object: the room service's notes (the menu finds no server here) go to the
    // silent log too.
    room::SetLogSink([](room::LogLevel, const std::string& text) { engine::Log::Info(text); });
    // The steady clock is not moved by changes to the system time. Only Run is timed, not the
    // parsing or the printing.
    auto begin = std::chrono::steady_clock::now();
    snlsim::Results results = snlsim::Run(options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::cout << results.ToJson().dump() << std::endl;
    if (timing) {
        // Both divisions are guarded: a run too short to measure shows 0 games/s, and --games 0,
        // which the range allows, divides by 1. For example, 500 games in 2.5 s print as 200
        // games/s.
        std::cerr << results.games << " games in " << seconds
                  << " s: " << (seconds > 0 ? results.games / seconds : 0) << " games/s, "
                  << results.virtualSeconds / std::max(1, results.games) << " virtual s per game\n";
    }
    // Stalled games do not hold back the report, which is already printed; they only change the
    // exit code.
    return results.stalled > 0 ? 1 : 0;
}
