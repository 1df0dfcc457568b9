// Whole online chess games between two headless client processes, each with its own data directory, and a
// real boardgames-server on a free loopback port. Each client runs a script as a player would: from the menu
// into a private chess room and its waiting room, then the match; both dump their final position, which must
// be the same on both. The server runs as it does by default, with its game backend: each client logs in to
// it, the creator raises the stake to 5K before Play, the joiner's waiting room shows it, and the server
// takes both stakes when the game starts and pays what its referee decided; the balances each device shows
// are the server's.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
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
using testsupport::TempDir;

// "drag X Y" for the mover, "wait-log half move N" for both.
std::string Step(int halfMove) {
    // The number is one-based, and the colon after it keeps "half move 1:" from matching "half
    // move 10:".
    return "wait-log \"half move " + std::to_string(halfMove) + ":\" 20\n";
}

// Writes one side's script from a move list that both sides share. Even indexes are White's moves,
// and both scripts wait after every half move, so a drag comes only once the opponent's move has
// been logged. For e2e4, e7e5 White gets: drag e2 e4, wait for 1, wait for 2. Black gets: wait for
// 1, drag e7 e5, wait for 2.
std::string Moves(const std::vector<std::string>& moves, bool white) {
    std::string out;
    for (size_t k = 0; k < moves.size(); ++k) {
        const bool whiteMoves = k % 2 == 0;
        if (whiteMoves == white) {
            // Only the first four characters are used, so a promotion piece cannot be given here;
            // the promotion test adds its last move by hand.
            out += "drag " + moves[k].substr(0, 2) + " " + moves[k].substr(2, 2) + "\n";
        }
        out += Step(static_cast<int>(k) + 1);
    }
    return out;
}

class ChessEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer({}); }

    // withBackend false: a server without its game backend, which keeps no coins (nothing is staked or paid).
    void StartServer(const std::vector<std::string>& more, bool withBackend = true) {
        server.reset();
        port = testsupport::FreeLoopbackPort();
        httpPort = withBackend ? testsupport::FreeLoopbackPort() : 0;
        std::vector<std::string> args{"--listen", "127.0.0.1:" + std::to_string(port)};
        if (withBackend) {
            args.insert(args.end(), {"--http", "127.0.0.1:" + std::to_string(httpPort), "--database",
                                     serverDir / "server.db"});
        } else {
            args.insert(args.end(), {"--http", "none"});
        }
        args.insert(args.end(), more.begin(), more.end());
        server = std::make_unique<ChildProcess>(BuiltBinary("boardgames-server"), args, Merged());
        ASSERT_TRUE(server->WaitForOutput("listening on", 20s)) << server->Output();
    }

    // Starts one client with its script after the waiting room: Ann creates a private chess room from the
    // menu and passes its code to Bob, who joins; Ann presses Play and both load the match.
    std::unique_ptr<ChildProcess> Client(const std::string& name, const std::string& body,
                                         double clockSeconds, TempDir& dir) {
        const bool creator = name == "Ann";
        nlohmann::json settings = {
            {"room", {{"server", "127.0.0.1:" + std::to_string(port)}}},
            {"backend", {{"url", httpPort ? "http://127.0.0.1:" + std::to_string(httpPort) : ""}}},
            {"ads", {{"enabled", false}}},
            {"chess", {{"clockSeconds", clockSeconds}}},
            {"profile",
             {{"displayName", name}, {"avatar", creator ? "avatar_4" : "avatar_9"}, {"startCoins", 5000}}},
        };
        std::ofstream(dir / "settings.json") << settings.dump(2);
        const std::string code = whiteDir / "code";
        std::string script =
            "wait-text RoomConnection Online\nwait-backend 10\nexpect-coins 5000\ntap Online/GameChess\ntap "
            "Online/PrivateRoom\n";
        const std::string stake = httpPort ? "Stake 5K" : "Stake 100";
        if (creator) {
            // 100, 500, 1k, 5k: the creator fixes the room's stake.
            if (httpPort) {
                script += "tap Online/StakePlus\ntap Online/StakePlus\ntap Online/StakePlus\n";
            }
            script +=
                "tap Online/Play\nwait-scene HomeScreen 10\nwait-active Waiting/PrivateRoom 5\n"
                "wait-text Waiting/Stake \"" +
                stake +
                "\"\n"
                "save-text Waiting/PrivateRoom/RoomId " +
                code +
                "\nwait-sprite Waiting/PrivateRoom/p2 avatar_9 30\nwait-text Waiting/PrivateRoom/p2Name Bob\n"
                "tap Waiting/PrivateRoom/Play\n";
        } else {
            // The joiner sees the stake the creator fixed in the room.
            script += "type-file Online/CodeRow/Code " + code +
                      " 30\ntap Online/CodeRow/Join\nwait-scene HomeScreen 30\nwait-text Waiting/Stake \"" +
                      stake + "\"\n";
        }
        script +=
            "wait-scene Chess_GP_Multiplayer 30\nwait-log \"Online chess: playing\" 20\nwait-backend 10\n" +
            (httpPort
                 ? std::string("realtime on\nwait 1\nwait-backend 10\nexpect-coins 0\n")  // the stake is held
                 : std::string("expect-coins 5000\n")) +
            body;
        const std::string file = dir / "script.txt";
        std::ofstream(file) << script;
        return std::make_unique<ChildProcess>(
            BuiltBinary("boardgames"),
            std::vector<std::string>{"--headless", "--realtime", "--seed", "3", "--data-dir", dir.str(),
                                     "--script", file},
            Merged());
    }

    // The output can hold several positions; the search resumes behind each match, so the last one
    // wins. With no match the result is empty, which fails the prefix check in ExpectSamePosition.
    static std::string FinalFen(const std::string& output) {
        std::smatch m;
        std::string fen;
        std::string::const_iterator from = output.begin();
        static const std::regex kFen("\"fen\":\"([^\"]+)\"");
        while (std::regex_search(from, output.end(), m, kFen)) {
            fen = m[1];
            from = m.suffix().first;
        }
        return fen;
    }

    static RunOptions Merged() {
        RunOptions o;
        o.mergeOutput = true;
        o.timeout = std::chrono::minutes(2);
        return o;
    }

    // White (Ann) creates the room, so it is the master client; Black (Bob) joins it with its code.
    void Play(const std::string& whiteBody, const std::string& blackBody, double clockSeconds = 600) {
        // Both processes run at once and Play does not wait for them to end, so a test can step in
        // during the game, as the one that kills the server does.
        white = Client("Ann", whiteBody, clockSeconds, whiteDir);
        black = Client("Bob", blackBody, clockSeconds, blackDir);
    }
    // Call this before ExpectSamePosition: the final dump is the last step of a script, so it is
    // sure to be in the output only after the client has exited.
    void ExpectBothPass() {
        EXPECT_EQ(white->WaitExit(120s), 0) << white->Output();
        EXPECT_EQ(black->WaitExit(120s), 0) << black->Output();
    }
    // Both ended with the same position; it begins so.
    void ExpectSamePosition(const std::string& start) {
        const std::string fen = FinalFen(white->Output());
        // Only a prefix is compared, so a test may stop after the side to move. Castling rights,
        // en passant square and counters are then covered by the comparison between the two
        // clients.
        EXPECT_EQ(fen.substr(0, start.size()), start);
        EXPECT_EQ(FinalFen(black->Output()), fen);
    }

    std::uint16_t port = 0;
    std::uint16_t httpPort = 0;  // the server's backend; 0: none
    TempDir serverDir{"chess-e2e-server"};
    // Members are destroyed in reverse order: the client handles go first, then the directories
    // they use, and the server last.
    std::unique_ptr<ChildProcess> server;
    TempDir whiteDir{"chess-e2e-white"};
    TempDir blackDir{"chess-e2e-black"};
    std::unique_ptr<ChildProcess> white;
    std::unique_ptr<ChildProcess> black;
};

const std::string kDump = "dump Board\n";

// Steps for the end of a game: the result must be logged before the coins are checked, because the
// payout depends on it. The dump comes last and gives FinalFen its position.
std::string Ending(const std::string& message, int coins) {
    return "wait-log \"" + message + "\" 30\nwait-backend 10\nexpect-coins " + std::to_string(coins) + "\n" +
           kDump;
}

TEST_F(ChessEndToEndTest, FoolsMatePaysBlackOnly) {
    const std::vector<std::string> moves = {"f2f3", "e7e5", "g2g4", "d8h4"};
    Play(Moves(moves, true) + Ending("Black won by checkmate.", 0),
         Moves(moves, false) + Ending("Black won by checkmate.", 10000));
    ExpectBothPass();
    ExpectSamePosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
}

TEST_F(ChessEndToEndTest, ResignationPaysTheOtherSide) {
    const std::vector<std::string> moves = {"e2e4", "e7e5"};
    Play(Moves(moves, true) + "wait-active ResignButton 5\ntap ResignButton\n" +
             Ending("Black won by resignation.", 0),
         Moves(moves, false) + Ending("Black won by resignation.", 10000));
    ExpectBothPass();
    ExpectSamePosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w ");
}

// Black's script waits for its accept button, which ties the acceptance to the arrival of White's
// offer. Each side gets its own 100 back: 4900 + 100 = 5000.
TEST_F(ChessEndToEndTest, DrawByAgreementGivesBothStakesBack) {
    const std::vector<std::string> moves = {"d2d4", "d7d5"};
    Play(Moves(moves, true) + "wait-active OfferDrawButton 5\ntap OfferDrawButton\n" + Ending("Draw.", 5000),
         Moves(moves, false) + "wait-active AcceptDrawButton 20\ntap AcceptDrawButton\n" +
             Ending("Draw.", 5000));
    ExpectBothPass();
    ExpectSamePosition("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w ");
}

// The position after g1f3 stands on the board after half moves 1, 5 and 9, so White claims right
// after its own last move. No pawn moved and nothing was taken, hence the 9 in the expected
// position.
TEST_F(ChessEndToEndTest, ThreefoldRepetitionClaimGivesBothStakesBack) {
    const std::vector<std::string> moves = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3",
                                            "g8f6", "f3g1", "f6g8", "g1f3"};
    Play(Moves(moves, true) + "wait-active ClaimDrawButton 5\ntap ClaimDrawButton\n" + Ending("Draw.", 5000),
         Moves(moves, false) + Ending("Draw.", 5000));
    ExpectBothPass();
    ExpectSamePosition("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 9 5");
}

// The drag to a8 only opens the choice; half move 9 is logged once the knight is picked. Taking
// the a8 rook also costs Black its queenside castling, so the rights read KQk.
TEST_F(ChessEndToEndTest, PromotionToAKnightReachesBothBoards) {
    const std::vector<std::string> moves = {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"};
    Play(
        Moves(moves, true) + "drag b7 a8\nwait-active PromoteKnight 5\ntap PromoteKnight\n" + Step(9) + kDump,
        Moves(moves, false) + Step(9) + kDump);
    ExpectBothPass();
    ExpectSamePosition("N2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR b KQk ");
}

TEST_F(ChessEndToEndTest, ShortClockRunsOutForWhite) {
    StartServer({"--chess-clock-seconds", "4"});  // the server's clock decides
    const std::vector<std::string> moves = {"e2e4", "e7e5"};
    Play(Moves(moves, true) + Ending("Black won on time.", 0),
         Moves(moves, false) + Ending("Black won on time.", 10000), 4);
    ExpectBothPass();
    ExpectSamePosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w ");
}

TEST_F(ChessEndToEndTest, OpponentLeavingMidGameWinsForWhoStays) {
    const std::vector<std::string> moves = {"e2e4", "e7e5"};
    // Black's client ends its script and quits: its connection goes, and with it its place in the room.
    Play(Moves(moves, true) + Ending("White won. Black left the game.", 10000), Moves(moves, false));
    ExpectBothPass();
}

TEST_F(ChessEndToEndTest, ServerGoneIsAConnectionErrorAndBackToTheMenu) {
    StartServer({}, false);  // its backend would go with it: the devices' coins are not what this is about
    const std::vector<std::string> moves = {"e2e4", "e7e5"};
    const std::string end =
        "wait-log \"Connection error. Try again.\" 40\nwait-scene MenuScene 10\nexpect-coins 5000\n";
    Play(Moves(moves, true) + end, Moves(moves, false) + end);
    ASSERT_TRUE(black->WaitForOutput("half move 2:", 60s)) << black->Output();
    ASSERT_TRUE(white->WaitForOutput("half move 2:", 60s)) << white->Output();
    server->Kill();
    ExpectBothPass();
}

}  // namespace
