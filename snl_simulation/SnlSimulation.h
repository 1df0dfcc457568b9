#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

// Whole Snakes and Ladders games played in the real scenes, headless, on virtual time: the game is chosen on
// the selection screen, people seats tap their die through its button, computer seats play by themselves.
namespace snlsim {

constexpr int kMaxGames = 1000000;
constexpr double kMinFrameSeconds = 0.001;

struct Options {
    int games = 100;
    std::string game = "4pComp";
    uint64_t seed = 1;
    std::string mode = "classic";      // classic, master or quick
    double missRate = 0;               // chance that a person seat lets its countdown run out
    double frameSeconds = 0.1;         // virtual frame time
    double maxGameSeconds = 4 * 3600;  // a game still running after this much virtual time counts as stalled
};

struct Results {
    int games = 0;
    int victories = 0;
    int menuReturns = 0;
    int stalled = 0;
    std::map<int, int64_t> entered;  // value -> rolls drawn with the token on the board
    std::map<int, int64_t> start;    // value -> rolls drawn with the token on the starting block
    std::map<int, int64_t> afterTwoSixes;
    int longestSixRun = 0;
    std::map<int, int> finishers;        // finishers in a game -> games
    std::map<std::string, int> winners;  // colour of the first finisher -> games
    double virtualSeconds = 0;

    nlohmann::json ToJson() const;
};

// Validates the options; an empty string when they are usable.
std::string Check(const Options& options);

// Plays the games in a fresh engine (made current for the run).
Results Run(const Options& options);

}  // namespace snlsim
