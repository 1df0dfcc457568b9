// The board-games client: a window, or --headless on virtual time driven by a script.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "client/ClientApp.h"
#include "client/WindowRun.h"

// Parses the command line into client options, rejects combinations that cannot work, then
// initialises one ClientApp and hands it to a single runner: the window, a headless run without a
// script, or a script from standard input or a file. Problems found after parsing exit with 2,
// CLI11_PARSE returns the library's own code, and otherwise the runner's return value is the exit
// code.
int main(int argc, char** argv) {
    client::WindowOptions windowOptions;  // its clock starts now, for the start-up figure
    CLI::App cli{"Board games: Snakes and Ladders and chess, on one device or online."};
    client::ClientOptions options;
    std::string script;
    std::string size;
    uint64_t seed = 0;
    cli.add_flag("--headless", options.headless, "Run without a window, on virtual time");
    cli.add_option("--script", script,
                   "Run the commands of FILE (or - for standard input); needs --headless");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source, for a repeatable run");
    cli.add_option("--data-dir", options.dataDir, "Where the client keeps its data")
        ->default_str(client::DefaultDataDir());
    cli.add_option("--size", size, "Screen size as WIDTHxHEIGHT")->default_str("1080x1920");
    cli.add_option("--scene", options.startScene, "Scene to start in")->default_str("MenuScene");
    cli.add_flag("--realtime", options.realtime, "Pace a headless run in real time (online play)");
    cli.add_option("--measure", windowOptions.measureSeconds,
                   "Run the window SECONDS, then print start-up, frame-time and memory figures and quit")
        ->check(CLI::Range(0.5, 3600.0));
    CLI11_PARSE(cli, argc, argv);

    // The option object tests true when --seed was given, so an explicit --seed 0 still sets a
    // seed instead of passing for the default.
    if (*seedOption) {
        options.seed = seed;
    }
    // default_str only changes the help text, so without --size the string stays empty and the
    // width and height already in the options stand.
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(size);
        // "1080x1920" reads as 1080, 'x' and 1920. Each side must lie within 64 to 8192.
        if (!(in >> w >> x >> h) || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192) {
            std::cerr << "boardgames: --size must look like 1080x1920\n";
            return 2;
        }
        options.width = w;
        options.height = h;
    }
    if (!script.empty() && !options.headless) {
        std::cerr << "boardgames: --script needs --headless\n";
        return 2;
    }
    if (windowOptions.measureSeconds > 0 && options.headless) {
        std::cerr << "boardgames: --measure measures the window; leave out --headless\n";
        return 2;
    }
    // A headless run short-circuits here, so it never asks for a display.
    if (!options.headless && !client::DisplayAvailable()) {
        return 2;
    }
    client::ClientApp app(options);
    std::string error;
    if (!app.Init(error)) {
        std::cerr << "boardgames: " << error << '\n';
        return 2;
    }
    if (!options.headless) {
        return client::RunWindow(app, windowOptions);
    }
    if (script.empty()) {
        return app.RunHeadless();
    }
    if (script == "-") {
        return app.RunScript(std::cin, std::cout);
    }
    std::ifstream in(script);
    if (!in) {
        std::cerr << "boardgames: cannot read script " << script << '\n';
        return 2;
    }
    return app.RunScript(in, std::cout);
}
