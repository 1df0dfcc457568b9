// Two real client processes and a real room server play the online game: whole games to the victory scene on
// both with the same winner and the same tokens, the stake taken on both and paid on the winner's only, and
// forfeits by the exit panel and by the fifth missed turn.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::BuiltBinary;
using testsupport::ChildProcess;

constexpr const char* kRoom = "5150_snl";
constexpr const char* kBoard = "snl-online-room 500 0_1_2_3_4_5_6_7_8_9_10_11_12_13_14_ avatar_2 avatar_7";

// What a client's log says about the end of its game.
struct Outcome {
    std::string winner;  // token name
    int winnerActor = 0;
    int blue = -1, red = -1;  // final blocks
    long long coins = -1;     // from log-coins
    bool paid = false;        // "Victory: paid 1000 coins, TwoPlayerWins + 1"
};

Outcome ReadOutcome(const std::string& log) {
    Outcome o;
    std::smatch m;
    static const std::regex over(
        R"(Online game over: (\w+) \(actor (\d+)\) wins; tokens on blocks (\d+) and (\d+))");
    if (std::regex_search(log, m, over)) {
        o.winner = m[1];
        o.winnerActor = std::stoi(m[2]);
        o.blue = std::stoi(m[3]);
        o.red = std::stoi(m[4]);
    }
    static const std::regex coins(R"(Coins: (\d+))");
    if (std::regex_search(log, m, coins)) {
        o.coins = std::stoll(m[1]);
    }
    o.paid = log.find("Victory: paid 1000 coins, TwoPlayerWins + 1") != std::string::npos;
    return o;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OnlineEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(false); }

    // shortPeerTimeout: a pause of a few seconds loses the place, so the device must rejoin. Only for games
    // at a person's pace: a loaded machine can stall a client that long.
    // more: further options of the server.
    void StartServer(bool shortPeerTimeout, const std::vector<std::string>& more = {}) {
        server.reset();
        port = testsupport::FreeLoopbackPort();
        std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(port), "--http", "none"};
        if (shortPeerTimeout) {
            args.insert(args.end(), {"--peer-timeout-ms", "2000"});
        }
        args.insert(args.end(), more.begin(), more.end());
        server.emplace(BuiltBinary("boardgames-server"), args, ServerOptions());
        ASSERT_TRUE(server->WaitForOutput("listening on", 20s)) << server->Output();
    }

    testsupport::RunOptions ServerOptions() const {
        testsupport::RunOptions options;
        options.workingDir = dir.str();
        options.mergeOutput = true;
        return options;
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

    // Both devices in the game: the server opens the match (it keeps no matches here, so the devices take the
    // stakes once it has said so).
    static constexpr const char* kMatchOpen = "wait-log Online game: the server's dice hash is 60\n";
    // The creator's script: a room of two, the board handed over, the game loaded for both, then `play`.
    std::string CreatorScript(const std::string& play) const {
        return std::string(kBoard) + "\nroom-connect " + Address() + "\nroom-create " + kRoom +
               "\nroom-wait-players 2 30\nroom-load Snl_GamePlay\nexpect-scene Snl_GamePlay\n" + kMatchOpen +
               "expect-coins 4500\n" + play;
    }
    // The friend's: joins the creator's room and is brought to the game by it, then `play`. The wait for the
    // creator's level load is a wait for another process, so it counts real seconds also in a run on virtual
    // time (there a minute passes in a fraction of a second, less than a busy machine may take).
    std::string FriendScript(const std::string& play, bool realtime = true) const {
        const std::string waitForTheGame = realtime
                                               ? "wait-scene Snl_GamePlay 60\n"
                                               : "realtime on\nwait-scene Snl_GamePlay 60\nrealtime off\n";
        return std::string(kBoard) + "\nroom-connect " + Address() + "\nroom-join " + kRoom + "\n" +
               waitForTheGame + kMatchOpen + "expect-coins 4500\n" + play;
    }

    struct Run {
        int exitCode;
        std::string out;
        std::string log;
    };
    // Runs both clients to their scripts' ends, side by side.
    // `during` runs once both clients have started, with the creator's and the friend's processes.
    using During = std::function<void(ChildProcess& creator, ChildProcess& other)>;
    std::pair<Run, Run> Play(const std::string& creator, const std::string& friendScript, bool realtime,
                             int seed, const During& during = {}) {
        std::vector<Run> runs;
        std::vector<std::unique_ptr<ChildProcess>> clients;
        const std::pair<const char*, const std::string*> who[] = {{"creator", &creator},
                                                                  {"friend", &friendScript}};
        int n = 0;
        for (const auto& [name, script] : who) {
            const std::string data = dir / name;
            const std::string file = dir / (std::string(name) + ".script");
            std::ofstream(file) << *script;
            std::vector<std::string> args = {
                "--headless", "--seed", std::to_string(seed + n++), "--data-dir", data, "--script", file};
            if (realtime) {
                args.push_back("--realtime");
            }
            clients.push_back(std::make_unique<ChildProcess>(BuiltBinary("boardgames"), args));
        }
        if (during) {
            during(*clients[0], *clients[1]);
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            const int code = clients[i]->WaitExit(realtime ? 700s : 120s);
            if (code == -1) {
                clients[i]->Kill();
            }
            runs.push_back({code, clients[i]->Output(),
                            ReadFile(dir / (std::string(who[i].first) + "/boardgames.log"))});
        }
        return {runs[0], runs[1]};
    }

    testsupport::TempDir dir{"bg-online-snl"};
    std::uint16_t port = 0;
    std::optional<ChildProcess> server;
};

void ExpectSameGame(const Outcome& a, const Outcome& b) {
    EXPECT_FALSE(a.winner.empty());
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(a.winnerActor, b.winnerActor);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.red, b.red);
    EXPECT_TRUE(a.blue == 99 || a.red == 99);
}

struct WholeGame {
    int seed;
    bool realtime;
};

class OnlineWholeGameTest : public OnlineEndToEndTest, public ::testing::WithParamInterface<WholeGame> {};

// Both players roll as soon as they may; the seeds make each game repeatable.
TEST_P(OnlineWholeGameTest, EndsAlikeOnBothDevicesAndPaysOnlyTheWinner) {
#ifdef __SANITIZE_ADDRESS__
    // Minutes at a person's pace; the sanitizers see the same code in the games on virtual time.
    if (GetParam().realtime) {
        GTEST_SKIP() << "the game at a person's pace runs in the plain build only";
    }
#endif
    const std::string play = "snl-autoplay 600\nexpect-scene scene_Victory\nlog-coins\n";
    // The friend's device starts with both dice disabled and seat 0's highlighted.
    const std::string friendStart =
        "expect-active Canvas/BlueDice/Dice/Highlight true\nexpect-active Canvas/RedDice/Dice/Highlight "
        "false\n"
        "dump Canvas/BlueDice/Dice\ndump Canvas/RedDice/Dice\n";
    // At a person's pace, the friend's device is also paused mid-game for a few seconds (a window minimised,
    // the network gone), long enough for the server to count it as gone: it rejoins, the server replays what
    // it missed, and both must still end with the same game.
    During pause;
    if (GetParam().realtime) {
        StartServer(true);
        pause = [](ChildProcess&, ChildProcess& other) {
            std::this_thread::sleep_for(30s);
            other.Signal(SIGSTOP);
            std::this_thread::sleep_for(6s);  // longer than the server's peer timeout
            other.Signal(SIGCONT);
        };
    }
    // The creator rolls only once the friend's device has looked at its start: on virtual time it would
    // otherwise have played its first turn before the friend's first look.
    const std::string ready = dir / "friend-saw-the-start";
    const std::string creatorPlay =
        (GetParam().realtime ? "wait-file " + ready + " 60\n"
                             : "realtime on\nwait-file " + ready + " 60\nrealtime off\n") +
        play;
    auto [creator, other] = Play(
        CreatorScript(creatorPlay),
        FriendScript(friendStart + "save-text Canvas/BlueDice " + ready + "\n" + play, GetParam().realtime),
        GetParam().realtime, GetParam().seed, pause);
    ASSERT_EQ(creator.exitCode, 0) << creator.out << "\nthe friend's device (exit " << other.exitCode
                                   << "):\n"
                                   << other.out << "\nthe server:\n"
                                   << server->Output();
    ASSERT_EQ(other.exitCode, 0) << other.out;
    EXPECT_EQ(other.out.find("\"interactable\":true"), std::string::npos) << other.out;
    const Outcome a = ReadOutcome(creator.log), b = ReadOutcome(other.log);
    ExpectSameGame(a, b);
    // Both boards held the room's pieces, and every event was played, none refused or left out.
    for (const std::string* log : {&creator.log, &other.log}) {
        EXPECT_EQ(log->find("Online board:"), std::string::npos) << *log;
        EXPECT_EQ(log->find("refused"), std::string::npos) << *log;
        EXPECT_EQ(log->find("ignored"), std::string::npos) << *log;
        // The server rolled every die, and each device checked every roll against the revealed seed.
        EXPECT_NE(log->find("Online game: the server's dice hash is "), std::string::npos) << *log;
        EXPECT_NE(log->find("Online game: dice verified: "), std::string::npos) << *log;
    }
    const Outcome& winner = a.winnerActor == 1 ? a : b;
    const Outcome& loser = a.winnerActor == 1 ? b : a;
    EXPECT_EQ(winner.coins, 5500);  // 5000, less the stake of 500, plus twice the stake
    EXPECT_EQ(loser.coins, 4500);
    EXPECT_TRUE(winner.paid);
    EXPECT_FALSE(loser.paid);
    if (GetParam().realtime) {
        EXPECT_NE(other.log.find("Taking the place in room"), std::string::npos)
            << "the pause never cost the place";
    }
}

// Virtual time plays a game in a fraction of a second; one game is played at a person's pace (minutes).
INSTANTIATE_TEST_SUITE_P(Seeds, OnlineWholeGameTest,
                         ::testing::Values(WholeGame{1, false}, WholeGame{20, false}, WholeGame{300, false},
                                           WholeGame{1, true}),
                         [](const auto& info) {
                             return "Seed" + std::to_string(info.param.seed) +
                                    (info.param.realtime ? "InRealTime" : "");
                         });

TEST_F(OnlineEndToEndTest, LeavingByTheExitPanelMakesTheOtherPlayerWin) {
    const std::string leave =
        "wait 2\ntap Canvas/ExitButton\nexpect-active Canvas/ExitPanel true\ntap Canvas/ExitPanel/Box/Yes\n"
        "wait 0.5\nexpect-scene MenuScene\nlog-coins\n";
    const std::string stay =
        "snl-autoplay 100\nexpect-scene scene_Victory\nexpect-user-data TwoPlayerWins 1\n"
        "log-coins\n";
    auto [creator, other] = Play(CreatorScript(stay), FriendScript(leave), true, 5);
    ASSERT_EQ(creator.exitCode, 0) << creator.out;
    ASSERT_EQ(other.exitCode, 0) << other.out;
    const Outcome a = ReadOutcome(creator.log), b = ReadOutcome(other.log);
    EXPECT_EQ(a.winner, "Blue");
    EXPECT_EQ(a.coins, 5500);
    EXPECT_EQ(b.coins, 4500);  // the leaver's stake is lost
}

// A device killed in the middle of the game (the app killed, the phone off) says nothing to anyone: the room
// counts its connection lost, keeps its place for the room's player time to live, then gives it up, and the
// player who stayed wins instead of waiting for ever.
class KilledDeviceTest : public OnlineEndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledDeviceTest, ThePlayerWhoStayedIsToldAndWins) {
    const bool killCreator = GetParam();
    // The room keeps a lost place 8 seconds here (the scripts' rooms ask for a minute).
    StartServer(true, {"--max-player-ttl-ms", "8000"});
    const std::string doomed = "snl-autoplay 200 rolls 2\nwait 600\n";
    const std::string stays =
        "snl-autoplay 120\nexpect-scene scene_Victory\nexpect-user-data TwoPlayerWins 1\nlog-coins\n";
    const During kill = [killCreator](ChildProcess& creator, ChildProcess& other) {
        ChildProcess& victim = killCreator ? creator : other;
        if (victim.WaitForOutput("snl-autoplay 200 rolls 2", 200s)) {
            victim.Kill();
        }
    };
    auto [creator, other] = Play(CreatorScript(killCreator ? doomed : stays),
                                 FriendScript(killCreator ? stays : doomed), true, 11, kill);
    const Run& survivor = killCreator ? other : creator;
    const Run& victim = killCreator ? creator : other;
    ASSERT_EQ(survivor.exitCode, 0) << survivor.out << "\nthe killed device (exit " << victim.exitCode
                                    << "):\n"
                                    << victim.out << "\nthe survivor's log:\n"
                                    << survivor.log << "\nthe server:\n"
                                    << server->Output();
    // Told while the place was kept, then of the end.
    EXPECT_NE(survivor.log.find("Online game: the other player lost the connection; waiting for them"),
              std::string::npos)
        << survivor.log;
    EXPECT_NE(survivor.log.find("Online game: Your friend left the game. You win!"), std::string::npos)
        << survivor.log;
    const Outcome o = ReadOutcome(survivor.log);
    EXPECT_EQ(o.winnerActor, killCreator ? 2 : 1);
    EXPECT_EQ(o.coins, 5500);
    EXPECT_TRUE(o.paid);
}

INSTANTIATE_TEST_SUITE_P(Devices, KilledDeviceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CreatorKilled" : "FriendKilled"; });

// The room server stops in the middle of the game: neither device can take its place back, and both say so
// and return to the menu once the room's time for a lost place is over, instead of trying for ever.
TEST_F(OnlineEndToEndTest, ADeviceThatCannotReachTheRoomGivesUpWithAMessage) {
    StartServer(true, {"--max-player-ttl-ms", "6000"});
    const std::string play = "snl-autoplay 120\nexpect-scene MenuScene\nlog-coins\n";
    const During stopServer = [this](ChildProcess&, ChildProcess& other) {
        if (other.WaitForOutput("expect-coins 4500", 60s)) {
            std::this_thread::sleep_for(3s);  // a few turns
        }
        server->Kill();
    };
    auto [creator, other] = Play(CreatorScript(play), FriendScript(play), true, 13, stopServer);
    for (const Run* run : {&creator, &other}) {
        ASSERT_EQ(run->exitCode, 0) << run->out << "\n" << run->log;
        EXPECT_NE(run->log.find("Online game: the connection is lost; taking the place back"),
                  std::string::npos)
            << run->log;
        EXPECT_NE(run->log.find("Online game: The connection is lost. The game is over."), std::string::npos)
            << run->log;
        EXPECT_EQ(ReadOutcome(run->log).coins, 4500);  // the stake is lost, nobody is paid
    }
}

TEST_F(OnlineEndToEndTest, TheFifthMissedTurnMakesTheOtherPlayerWin) {
    // A process that quits at once could lose its last words to the room; a player stays in the menu.
    const std::string idle = "snl-autoplay 200 idle\nexpect-scene MenuScene\nwait 1\nlog-coins\n";
    const std::string play =
        "snl-autoplay 100\nexpect-scene scene_Victory\nexpect-user-data TwoPlayerWins 1\n"
        "log-coins\n";
    auto [creator, other] = Play(CreatorScript(idle), FriendScript(play), true, 7);
    ASSERT_EQ(creator.exitCode, 0) << creator.out;
    ASSERT_EQ(other.exitCode, 0) << other.out;
    EXPECT_NE(creator.log.find("Fifth missed turn"), std::string::npos);
    const Outcome b = ReadOutcome(other.log);
    EXPECT_EQ(b.winner, "Red");
    EXPECT_EQ(b.winnerActor, 2);
    EXPECT_EQ(b.coins, 5500);
    EXPECT_EQ(ReadOutcome(creator.log).coins, 4500);
}

}  // namespace
