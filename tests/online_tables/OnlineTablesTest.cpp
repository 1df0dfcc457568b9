// Online tables between real processes: a boardgames-server on a free loopback port and headless clients
// (each with its own data directory, paced in real time) driven by scripts, as players would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::BuiltBinary;
using testsupport::ChildProcess;
using testsupport::RunOptions;

// A room server of its own for one test.
struct Server {
    // The port is chosen before the constructor body runs, since Address() needs it for the
    // server's command line.
    std::uint16_t port = testsupport::FreeLoopbackPort();
    std::unique_ptr<ChildProcess> process;

    Server() {
        RunOptions o;
        o.mergeOutput = true;
        process = std::make_unique<ChildProcess>(
            BuiltBinary("boardgames-server"),
            std::vector<std::string>{"--listen", Address(), "--http", "none"}, o);
        // The constructor returns only after the server reports that it listens or the wait runs
        // out, so players are not started against a closed port. A fatal assertion cannot be used
        // in a constructor, so a failure is recorded here and the test goes on.
        EXPECT_TRUE(process->WaitForOutput("listening on", 10s)) << process->Output();
    }
    // The same string goes to the server's --listen argument and into each player's settings, so
    // the two cannot differ.
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

// A player: a data directory with its settings, and the client run on a script.
struct Player {
    // Declared before process, and so destroyed after it: the directory object outlives the object
    // of the client that uses it.
    testsupport::TempDir dir{"bg-online-player"};
    std::unique_ptr<ChildProcess> process;

    // The default of 5000 coins is the balance from which the random table scripts count, for
    // example 5000 - 500 = 4500 after the stake.
    Player(const Server& server, const std::string& name, const std::string& avatar, long long coins = 5000) {
        nlohmann::json settings = {
            {"room", {{"server", server.Address()}}},
            {"ads", {{"enabled", false}}},
            {"profile", {{"displayName", name}, {"avatar", avatar}, {"startCoins", coins}}},
        };
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Run can start the client.
        std::ofstream(dir / "settings.json") << settings.dump(2);
    }
    // Returns without waiting for the script to end. This is needed because two players wait for
    // each other: Ann's script cannot finish until Bob's has been started. Finish collects the
    // result.
    void Run(const std::string& script, int seed = 1) {
        std::ofstream(dir / "script.txt") << script;
        RunOptions o;
        o.mergeOutput = true;
        process = std::make_unique<ChildProcess>(
            BuiltBinary("boardgames"),
            std::vector<std::string>{"--headless", "--realtime", "--seed", std::to_string(seed), "--data-dir",
                                     dir.str(), "--script", dir / "script.txt"},
            o);
    }
    // The script's exit code, with its output on failure.
    int Finish(std::chrono::milliseconds timeout = 90s) {
        // Run must have been called before, as process is null until then.
        int code = process->WaitExit(timeout);
        if (code != 0) {
            // A non-fatal failure, so that after Ann's script has failed the test still goes on to
            // Bob's and both outputs are reported. A caller that has to stop asserts on the
            // returned code.
            ADD_FAILURE() << "script failed (" << code << "):\n" << Steps();
        }
        return code;
    }
    // The script's step lines and the failure, without the log around them.
    std::string Steps() const {
        std::string out, line;
        std::istringstream in(process->Output());
        while (std::getline(in, line)) {
            // rfind with position 0 matches only at the start of the line, so "ok line" in the
            // middle of a log message is not picked up. Lines that begin with a brace are kept as
            // well.
            if (line.rfind("ok line", 0) == 0 || line.rfind("FAILED", 0) == 0 || line.find('{') == 0) {
                out += line + "\n";
            }
        }
        return out;
    }
};

// The start of every online script: the menu is connected to the test's server.
const char* kOnline = "wait-text RoomConnection Online\n";

TEST(OnlineTables, PrivateSnakesAndLaddersRoomByCodeReachesTheOnlineGameOnBothClients) {
    Server server;
    Player ann(server, "Ann", "avatar_3"), bob(server, "Bob", "avatar_7");
    // The two scripts keep in step through these files. Ann saves the room code to "code" and Bob
    // waits for it. Bob writes "seen" once both avatars show on his side, and only then does Ann
    // tap Play. Bob writes "there" from inside the game scene, and Ann's script stays alive until
    // that file exists. Leaving out one of the waits would let one client run ahead of the other.
    const std::string code = ann.dir / "code", seen = ann.dir / "seen", there = ann.dir / "there";
    // The long limits of 30 are on steps that depend on the other client, such as Bob's avatar in
    // slot p2 or the "seen" file. Steps that Ann's own client completes have 5 or 10.
    ann.Run(std::string(kOnline) +
            "tap Online/PrivateRoom\n"
            "expect-text Online/ModeRow/ModeInfo \"Classic: every roll moves; a six enters a token and rolls "
            "again.\"\n"
            "tap Online/Play\n"
            "wait-scene Snl_GameWaiting 10\n"
            "wait-active PrivateRoom 5\n"
            "save-text PrivateRoom/RoomId " +
            code +
            "\n"
            "wait-sprite PrivateRoom/p2 avatar_7 30\n"
            "wait-text PrivateRoom/p2Name Bob\n"
            "wait-sprite PrivateRoom/p1 avatar_3 5\n"
            "wait-text PrivateRoom/p1Name Ann\n"
            "wait-file " +
            seen +
            " 30\n"
            "tap PrivateRoom/Play\n"
            "wait-scene Snl_GamePlay 10\n"
            // Stays in the room until the friend has followed.
            "wait-file " +
            there + " 30\n");
    // type-file waits for Ann's code to appear before it types it. Bob's Play is expected to be
    // inactive, and his script taps nothing to reach Snl_GamePlay: Ann's start has to bring him
    // there. The limits mirror Ann's, with 30 for her avatar and 5 for his own.
    bob.Run(std::string(kOnline) + "tap Online/PrivateRoom\ntype-file Online/CodeRow/Code " + code +
            " 30\n"
            "tap Online/CodeRow/Join\n"
            "wait-scene Snl_GameWaiting 10\n"
            "wait-active PrivateRoom 5\n"
            "expect-active PrivateRoom/Play false\n"
            "wait-sprite PrivateRoom/p1 avatar_3 30\n"
            "wait-text PrivateRoom/p1Name Ann\n"
            "wait-sprite PrivateRoom/p2 avatar_7 5\n"
            "save-text PrivateRoom/p1Name " +
            seen +
            "\n"
            "wait-scene Snl_GamePlay 30\n"
            // The game seats the room's avatars: the creator's on seat 0, whose die starts highlighted.
            "wait-sprite Canvas/BlueDice/AvatarFrame/Avatar avatar_3 5\n"
            "wait-sprite Canvas/RedDice/AvatarFrame/Avatar avatar_7 5\n"
            "expect-active Canvas/BlueDice/Dice/Highlight true\n"
            "save-text Canvas/RedDice/AvatarFrame/Label " +
            there + "\n");
    // Both clients are already running, so the order of these two calls does not affect the
    // scripts.
    ann.Finish();
    bob.Finish();
}

TEST(OnlineTables, PrivateChessRoomByCodeReachesTheOnlineMatchOnBothClients) {
    Server server;
    Player ann(server, "Ann", "avatar_4"), bob(server, "Bob", "avatar_9");
    // The same three files as in the snakes and ladders test order the two scripts: the code,
    // Bob's sight of Ann, and his arrival in the match.
    const std::string code = ann.dir / "code", seen = ann.dir / "seen", there = ann.dir / "there";
    // For chess the mode row is hidden and the waiting room is part of HomeScreen, hence the
    // "Waiting/" paths. Share is tapped while Bob is in the room but before Play, as the scene
    // change would take the button away. The log check does not wait, so three frames are run
    // before it.
    ann.Run(std::string(kOnline) +
            "tap Online/GameChess\n"
            "tap Online/PrivateRoom\n"
            "expect-active Online/ModeRow false\n"
            "tap Online/Play\n"
            "wait-scene HomeScreen 10\n"
            "wait-active Waiting/PrivateRoom 5\n"
            "save-text Waiting/PrivateRoom/RoomId " +
            code +
            "\n"
            "wait-sprite Waiting/PrivateRoom/p2 avatar_9 30\n"
            "wait-text Waiting/PrivateRoom/p2Name Bob\n"
            "wait-text Waiting/PrivateRoom/p1Name Ann\n"
            "tap Waiting/PrivateRoom/Share\n"
            "frames 3\n"
            "expect-log \"Share: Board Games: Lets Play Board Games Link "
            "https://play.google.com/store/apps/details?id=com.boardgames.collection\"\n"
            "wait-file " +
            seen +
            " 30\n"
            "tap Waiting/PrivateRoom/Play\n"
            "wait-scene Chess_GP_Multiplayer 10\n"
            "wait-file " +
            there + " 30\n");
    // The last file is saved from the label of square e2, so it can only be written when the match
    // scene has its board. Its content does not matter, because Ann waits only for the file to
    // exist.
    bob.Run(std::string(kOnline) +
            "tap Online/GameChess\ntap Online/PrivateRoom\ntype-file Online/CodeRow/Code " + code +
            " 30\n"
            "tap Online/CodeRow/Join\n"
            "wait-scene HomeScreen 10\n"
            "wait-active Waiting/PrivateRoom 5\n"
            "wait-sprite Waiting/PrivateRoom/p1 avatar_4 30\n"
            "wait-text Waiting/PrivateRoom/p1Name Ann\n"
            "wait-text Waiting/PrivateRoom/p2Name Bob\n"
            "save-text Waiting/PrivateRoom/p1Name " +
            seen +
            "\n"
            "wait-scene Chess_GP_Multiplayer 30\n"
            "save-text Canvas/Board/Squares/e2 " +
            there + "\n");
    ann.Finish();
    bob.Finish();
    // Looked up in Ann's directory, as only her script taps Share. The directory lasts until ann
    // goes out of scope.
    EXPECT_TRUE(std::filesystem::exists(ann.dir / "cache/shared img.png")) << "the invitation's picture";
}

TEST(OnlineTables, ACodeOfNoRoomOrAMalformedCodeSaysSoOnTheConfigurationScreen) {
    Server server;
    Player bob(server, "Bob", "avatar_7");
    // The server is new and Bob is alone, so no room can match. "424" has the form of a code and
    // is answered with no such room, while "42 4" is refused as a code because of its space. The
    // two messages differ, so the second wait cannot be met by text left from the first attempt.
    // The scene must stay MenuScene both times.
    bob.Run(std::string(kOnline) +
            "tap Online/PrivateRoom\n"
            "type Online/CodeRow/Code 424\n"
            "tap Online/CodeRow/Join\n"
            "wait-text Online/Message \"No room with the code 424\"\n"
            "expect-scene MenuScene\n"
            "type Online/CodeRow/Code \"42 4\"\n"
            "tap Online/CodeRow/Join\n"
            "wait-text Online/Message \"42 4\" is not a room code\n"
            "expect-scene MenuScene\n");
    bob.Finish();
}

// A random table: seven seconds of waiting, the stake taken once, then the game against computer players with
// the player's avatar on the blue seat. (The game's end and payout are played in process, where a test can
// tap the player's die: WaitingRoomTest.)
void PlayRandomSnlTable(const std::string& table, int seats) {
    Server server;
    Player ann(server, "Ann", "avatar_5");
    // One tap on StakePlus gives a stake of 500. Five seconds into the wait the balance must still
    // be 5000, and in the game scene it must be 5000 - 500 = 4500. The same check two seconds
    // later would find 4000 if the stake were taken again. Slot3 is the fourth seat, counted from
    // 0, so it is active only when seats is 4.
    ann.Run(std::string(kOnline) + "tap Online/" + table +
            "\n"
            "tap Online/StakePlus\n"
            "expect-text Online/StakeLabel 500\n"
            "expect-coins 5000\n"
            "tap Online/Play\n"
            "wait-scene Snl_GameWaiting 10\n"
            "wait-active RandomTable 5\n"
            "expect-active RandomTable/Slot3 " +
            (seats == 4 ? "true" : "false") +
            "\n"
            "wait 5\n"
            "expect-coins 5000\n"
            "wait-scene Scene_GamePlay_AI 15\n"
            "expect-coins 4500\n"
            "wait 2\n"
            "expect-coins 4500\n");
    // A fatal assertion leaves only this function and not the test that calls it, which is enough
    // here because nothing follows in either.
    ASSERT_EQ(ann.Finish(), 0);
}

TEST(OnlineTables, RandomTableOfTwoTurnsIntoAComputerGameTakingTheStakeOnce) {
    PlayRandomSnlTable("TwoPlayers", 2);
}

TEST(OnlineTables, RandomTableOfFourTurnsIntoAComputerGameTakingTheStakeOnce) {
    PlayRandomSnlTable("FourPlayers", 4);
}

TEST(OnlineTables, RandomChessTableTurnsIntoAGameAgainstTheComputerWithTheStake) {
    Server server;
    Player ann(server, "Ann", "avatar_6");
    // Two taps on StakePlus bring the stake to 1000, shown shortened as "1k", so the balance goes
    // from 5000 to 4000. It is still 5000 while the table waits. The game against the computer is
    // the scene GamePlay, not the Chess_GP_Multiplayer of two people.
    ann.Run(std::string(kOnline) +
            "tap Online/GameChess\n"
            "tap Online/StakePlus\n"
            "tap Online/StakePlus\n"
            "expect-text Online/StakeLabel 1k\n"
            "tap Online/Play\n"
            "wait-scene HomeScreen 10\n"
            "wait-active Waiting/RandomTable 5\n"
            "wait-sprite Waiting/RandomTable/Slot0 avatar_6 1\n"
            "expect-coins 5000\n"
            "wait-scene GamePlay 15\n"
            "wait 0.5\n"
            "expect-coins 4000\n"
            "wait-sprite p1 avatar_6 2\n");
    ASSERT_EQ(ann.Finish(), 0);
}

}  // namespace
