// The server's referee of online chess: its rules as a unit (a table of positions, moves, claims and
// clocks), and against hostile clients sending raw room messages to the room service with the referee.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/room/EnetClient.h"
#include "platform/room/NetworkView.h"
#include "rules/chess/Fen.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "server/MemoryMatchLedger.h"
#include "server/referee/ChessMatch.h"
#include "server/referee/ProductReferees.h"
#include "server/referee/RoomStake.h"
#include "tests/room/PlayerSettings.h"
#include "tests/rules_chess/TestBoards.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"

namespace {

using MultiPlayerChess::Chessboard;
using MultiPlayerChess::Fen;
using room::Value;
using server::referee::ChessMatch;
using server::referee::Color;
using server::referee::Piece;

constexpr Color W = Color::White;
constexpr Color B = Color::Black;

// One thing a side does at a time (seconds): "e2e4", "e7e8q", "offer", "claim", "resign", "flag".
struct Step {
    Color side;
    std::string what;
    double at;
    bool accepted;
};

struct MatchCase {
    const char* name;
    const char* fen;  // nullptr: the starting position
    double clock;
    std::vector<Step> steps;
    const char* outcome;  // the message of the end, "" while the game goes on
};

// The promotion piece of a move in coordinate notation; "k" (a king) is no piece a pawn may become.
Piece PromotionOf(const std::string& move) {
    if (move.size() == 5 && move[4] == 'k')
        return Piece::King;
    return MultiPlayerChess::Testing::PromotionOf(move);
}

bool Apply(ChessMatch& m, const Step& s) {
    if (s.what == "offer")
        return !m.OfferDraw(s.side, s.at);
    if (s.what == "claim")
        return !m.ClaimDraw(s.side, s.at);
    if (s.what == "resign")
        return !m.Resign(s.side, s.at);
    if (s.what == "flag")
        return m.CheckFlag(s.at);
    if (s.what == "leave") {
        m.Abandon(s.side);
        return true;
    }
    return !m.Move(s.side, Fen::SquareIdx(s.what.substr(0, 2)), Fen::SquareIdx(s.what.substr(2, 2)),
                   PromotionOf(s.what), s.at);
}

std::vector<Step> Shuffle(int times) {
    // Both knights out and back: the starting position again after every four half moves.
    std::vector<Step> steps;
    for (int i = 0; i < times; ++i) {
        for (auto [side, move] : {std::pair{W, "g1f3"}, {B, "g8f6"}, {W, "f3g1"}, {B, "f6g8"}})
            steps.push_back({side, move, 0, true});
    }
    return steps;
}

std::vector<Step> Then(std::vector<Step> steps, std::vector<Step> more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

const MatchCase kCases[] = {
    {"a legal first move", nullptr, 600, {{W, "e2e4", 0, true}}, ""},
    {"Black may not move first", nullptr, 600, {{B, "e7e5", 0, false}}, ""},
    {"nobody moves the other side's pieces", nullptr, 600, {{W, "e7e5", 0, false}}, ""},
    {"an illegal move", nullptr, 600, {{W, "e2e5", 0, false}, {W, "g1g3", 0, false}}, ""},
    {"a move off the board or from an empty square", nullptr, 600, {{W, "e4e5", 0, false}}, ""},
    {"a pinned piece stays", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", 600, {{W, "e2d3", 0, false}}, ""},
    {"a promotion names its piece",
     "8/4P3/8/8/8/8/k7/7K w - - 0 1",
     600,
     {{W, "e7e8", 0, false}, {W, "e7e8k", 0, false}, {W, "e7e8q", 0, true}},
     ""},
    {"only a promotion names a piece", nullptr, 600, {{W, "e2e4q", 0, false}}, ""},
    {"mate ends the game",
     nullptr,
     600,
     {{W, "f2f3", 0, true},
      {B, "e7e5", 1, true},
      {W, "g2g4", 2, true},
      {B, "d8h4", 3, true},
      {W, "e2e4", 4, false}},
     "Black won by checkmate."},
    {"stalemate ends the game", "7k/8/6K1/5Q2/8/8/8/8 w - - 0 1", 600, {{W, "f5f7", 0, true}}, "Stalemate."},
    {"no claim at the start", nullptr, 600, {{W, "claim", 0, false}}, ""},
    {"a claim after a twofold repetition is false", nullptr, 600, Then(Shuffle(2), {{W, "claim", 0, false}}),
     ""},
    {"threefold repetition may be claimed", nullptr, 600, Then(Shuffle(3), {{B, "claim", 0, true}}), "Draw."},
    {"fifty moves may be claimed",
     "7k/8/8/8/8/8/8/K5R1 w - - 99 60",
     600,
     {{W, "claim", 0, false}, {W, "g1g2", 0, true}, {B, "claim", 0, true}},
     "Draw."},
    {"a capture starts the fifty moves again",
     "7k/8/8/8/8/8/7p/K6R w - - 99 60",
     600,
     {{W, "h1h2", 0, true}, {B, "claim", 0, false}},
     ""},
    {"a standing offer is accepted by a claim",
     nullptr,
     600,
     {{W, "e2e4", 0, true}, {W, "offer", 1, true}, {B, "claim", 2, true}},
     "Draw."},
    {"nobody accepts their own offer", nullptr, 600, {{W, "offer", 0, true}, {W, "claim", 0, false}}, ""},
    {"an offer stands over the other side's move",
     nullptr,
     600,
     {{W, "e2e4", 0, true}, {W, "offer", 1, true}, {B, "e7e5", 2, true}, {B, "claim", 3, true}},
     "Draw."},
    {"an offer ends with its maker's next move",
     nullptr,
     600,
     {{W, "offer", 0, true}, {W, "e2e4", 1, true}, {B, "claim", 2, false}},
     ""},
    {"resignation",
     nullptr,
     600,
     {{W, "e2e4", 0, true}, {W, "resign", 1, true}, {B, "e7e5", 2, false}},
     "Black won by resignation."},
    {"White's first move costs no time", nullptr, 10, {{W, "e2e4", 100, true}, {B, "e7e5", 109, true}}, ""},
    {"the flag falls on the server's clock",
     nullptr,
     10,
     {{W, "e2e4", 0, true}, {B, "e7e5", 5, true}, {W, "flag", 14.9, false}, {W, "flag", 15.1, true}},
     "Black won on time."},
    {"a move after the flag fell is not played",
     nullptr,
     10,
     {{W, "e2e4", 0, true}, {B, "e7e5", 10.5, false}, {B, "claim", 10.6, false}},
     "White won on time."},
    {"leaving loses",
     nullptr,
     600,
     {{W, "e2e4", 0, true}, {B, "leave", 1, true}},
     "White won. Black left the game."},
};

class ChessMatchRules : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ChessMatchRules, DecidesAsTheRulesSay) {
    const MatchCase& c = GetParam();
    std::string error;
    std::optional<Chessboard> board = Fen::Read(c.fen ? c.fen : Fen::k_StartPosition, error);
    ASSERT_TRUE(board) << error;
    ChessMatch m(c.clock, *board);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        const std::string before = Fen::Write(m.Board());
        const bool accepted = Apply(m, s);
        EXPECT_EQ(accepted, s.accepted) << "step " << i << ": " << s.what;
        if (!accepted && s.what != "flag") {
            EXPECT_EQ(Fen::Write(m.Board()), before) << "a refused step changed the board";
        }
    }
    EXPECT_EQ(m.Outcome().message, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Table, ChessMatchRules, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(ChessMatchClock, TheFlagIsDueWhenTheSideOnMoveRunsOut) {
    ChessMatch m(10);
    EXPECT_FALSE(m.FlagFallsAt(0)) << "no clock runs before White's first move";
    ASSERT_FALSE(m.Move(W, Fen::SquareIdx("e2"), Fen::SquareIdx("e4"), Piece::None, 3));
    EXPECT_DOUBLE_EQ(*m.FlagFallsAt(3), 13);
    ASSERT_FALSE(m.Move(B, Fen::SquareIdx("e7"), Fen::SquareIdx("e5"), Piece::None, 7));
    EXPECT_DOUBLE_EQ(*m.FlagFallsAt(7), 17);
}

TEST(RoomStakeTest, OnlyTheStakesOfTheTable) {
    struct Case {
        Value property;
        std::optional<std::int64_t> stake;
    };
    const Case cases[] = {
        {Value("ChessPrivateRoomClassicPrivate_5000"), 5000},
        {Value("SnlPrivateRoomQuickPrivate_100"), 100},
        {Value("ChessPrivateRoomClassicPrivate_50000"), 50000},
        {Value("ChessPrivateRoomClassicPrivate_1000000000000"), std::nullopt},
        {Value("ChessPrivateRoomClassicPrivate_-100"), std::nullopt},
        {Value("ChessPrivateRoomClassicPrivate_15000000"), std::nullopt},
        {Value("ChessPrivateRoomClassicPrivate_"), std::nullopt},
        {Value("ChessPrivateRoomClassicPrivate_500x"), std::nullopt},
        {Value("5000"), std::nullopt},
        {Value(5000), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::referee::StakeOfProperty(c.property), c.stake) << c.property.ToString();
}

// ---- hostile clients against the room service with the referee ---------------------------------------

struct Heard {
    std::string method;
    Value::Array args;
    int sender;
};

// A raw client: it sends what it likes and writes down every remote call it receives.
struct RawPlayer {
    RawPlayer(room::Hub& hub, const std::string& nick) : RawPlayer(hub.CreateClient(), nick, "") {}
    RawPlayer(std::unique_ptr<room::RoomClient> c, const std::string& nick, const std::string& server)
        : client(std::move(c)), view(1, client.get()) {
        for (const char* method :
             {"RpcStartGame", "RpcMove", "RpcResign", "RpcOfferDraw", "RpcClaimDraw", "RpcTimeout",
              "RpcGameStarted", "RpcGameRefused", "RpcMoveRefused", "RpcGameOver"}) {
            view.RegisterRpc(
                method, [this, m = std::string(method)](const Value::Array& args, const room::RpcInfo& info) {
                    heard.push_back({m, args, info.sender.actorNumber});
                });
        }
        client->Connect(roomtest::PlayerSettings(nick, server));
    }
    void Call(const std::string& method, Value::Array args = {},
              room::RpcTarget target = room::RpcTarget::AllViaServer) {
        client->Rpc(1, method, target, args);
    }
    void Move(const std::string& m) {
        Call("RpcMove", {Value(Fen::SquareIdx(m.substr(0, 2))), Value(Fen::SquareIdx(m.substr(2, 2))),
                         Value(static_cast<int>(PromotionOf(m)))});
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.method);
        return out;
    }
    std::string UserId() const { return client->LocalPlayer().userId; }

    std::unique_ptr<room::RoomClient> client;
    room::NetworkView view;
    std::vector<Heard> heard;
};

class ChessRefereeRoomTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kCoins = 20000;

    ChessRefereeRoomTest() : hub_(Settings(ledger_)) {}

    static server::RoomServiceSettings Settings(std::shared_ptr<server::MemoryMatchLedger> ledger) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.ledger = ledger;
        server::referee::ProductRefereeSettings referees;
        referees.chess.clockSeconds = 30;
        s.referees = server::referee::ProductReferees(referees);
        return s;
    }
    void Pump(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            hub_.AdvanceMs(1);
            white.client->Service();
            black.client->Service();
        }
    }
    // Ann makes a private room with her stake, Bob joins it.
    void Meet(const std::string& stakeProperty = "ChessPrivateRoomClassicPrivate_5000") {
        Pump();
        room::RoomOptions options;
        options.maxPlayers = 2;
        options.playerTtlMs = 10000;
        white.client->CreateRoom("4242_chess", options);
        Pump();
        white.client->SetCustomProperties({{"chess", Value(stakeProperty)}});
        Pump();
        black.client->JoinRoom("4242_chess");
        Pump();
        ASSERT_TRUE(black.client->InRoom());
        ledger_->SetBalance(white.UserId(), kCoins);
        ledger_->SetBalance(black.UserId(), kCoins);
    }
    void Start() {
        white.Call("RpcStartGame", {Value(16)});
        Pump();
        ASSERT_FALSE(white.heard.empty());
        ASSERT_EQ(white.heard.back().method, "RpcGameStarted");
        white.heard.clear();
        black.heard.clear();
    }
    std::vector<std::string> Moves(const RawPlayer& p) const {
        std::vector<std::string> out;
        for (const Heard& h : p.heard) {
            if (h.method == "RpcMove")
                out.push_back(Fen::SquareName(int(h.args[0].AsInt())) +
                              Fen::SquareName(int(h.args[1].AsInt())));
        }
        return out;
    }

    std::shared_ptr<server::MemoryMatchLedger> ledger_ = std::make_shared<server::MemoryMatchLedger>();
    room::Hub hub_;
    RawPlayer white{hub_, "Ann"};
    RawPlayer black{hub_, "Bob"};
};

TEST_F(ChessRefereeRoomTest, TheMatchOpensWithBothStakesOfTheRoom) {
    Meet();
    // Bob would rather play for less, or for more: the stake is Ann's, fixed.
    black.client->SetCustomProperties({{"chess", Value("ChessPrivateRoomClassicPrivate_100")}});
    Pump();
    EXPECT_EQ(white.client->CurrentRoom()->options.customProperties.at("chess"),
              Value("ChessPrivateRoomClassicPrivate_5000"));
    black.Call("RpcStartGame", {Value(16)});  // not the master client
    Pump();
    EXPECT_TRUE(ledger_->Matches().empty());
    white.Call("RpcStartGame", {Value(16)});
    white.Call("RpcStartGame", {Value(16)});  // the copies of every tick change nothing
    Pump();
    ASSERT_EQ(ledger_->Matches().size(), 1u);
    const auto match = ledger_->Matches().begin()->second;
    EXPECT_EQ(match.stake, 5000);
    EXPECT_EQ(match.userIds, (std::vector<std::string>{white.UserId(), black.UserId()}));
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins - 5000);
    EXPECT_EQ(ledger_->Balance(black.UserId()), kCoins - 5000);
    ASSERT_EQ(black.Methods(), std::vector<std::string>{"RpcGameStarted"});
    EXPECT_EQ(black.heard[0].sender, 0);
    EXPECT_EQ(black.heard[0].args, (Value::Array{Value(1), Value(5000), Value(30.0)}));
    EXPECT_FALSE(white.client->CurrentRoom()->options.isOpen) << "nobody joins a game that runs";
}

TEST_F(ChessRefereeRoomTest, APlayerWhoCannotCoverTheStakeStopsTheStartAndNobodyIsCharged) {
    Meet("ChessPrivateRoomClassicPrivate_50000");
    white.Call("RpcStartGame", {Value(16)});
    Pump();
    for (RawPlayer* p : {&white, &black}) {
        ASSERT_EQ(p->Methods(), std::vector<std::string>{"RpcGameRefused"});
        EXPECT_NE(p->heard[0].args[0].AsString().find("too few coins"), std::string::npos);
    }
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins);
    EXPECT_EQ(ledger_->Balance(black.UserId()), kCoins);
    white.Move("e2e4");
    Pump();
    EXPECT_TRUE(Moves(black).empty());
}

TEST_F(ChessRefereeRoomTest, ARoomWithoutAStakeOfTheTableDoesNotStart) {
    Meet("ChessPrivateRoomClassicPrivate_1000000000000");
    white.Call("RpcStartGame", {Value(16)});
    Pump();
    EXPECT_EQ(black.Methods(), std::vector<std::string>{"RpcGameRefused"});
    EXPECT_TRUE(ledger_->Matches().empty());
}

TEST_F(ChessRefereeRoomTest, HostileMovesAndClaimsAreRefusedAndTheHonestGameGoesOn) {
    Meet();
    Start();
    struct Attempt {
        const char* what;
        std::function<void()> send;
    };
    const Attempt attempts[] = {
        {"Bob moves for White", [&] { black.Move("e2e4"); }},
        {"Bob moves before his turn", [&] { black.Move("e7e5"); }},
        {"Ann sends an illegal move", [&] { white.Move("e2e5"); }},
        {"Ann sends a square off the board",
         [&] {
             white.Call("RpcMove", {Value(8), Value(24), Value(0)});
         }},
        {"Ann sends a move of the wrong shape",
         [&] {
             white.Call("RpcMove", {Value("e2"), Value("e4")});
         }},
        {"Bob claims a draw that is not there", [&] { black.Call("RpcClaimDraw"); }},
        {"Bob resigns for White", [&] { black.Call("RpcResign", {Value(16)}); }},
        {"Bob says White's time is up", [&] { black.Call("RpcTimeout", {Value(16)}); }},
        {"Bob claims the win",
         [&] {
             black.Call("RpcGameOver", {Value(32), Value("Black won."), Value(10000)});
         }},
        {"Bob raises an event of his own", [&] { black.client->RaiseEvent(5, {Value(6)}); }},
    };
    for (const Attempt& a : attempts) {
        white.heard.clear();
        black.heard.clear();
        a.send();
        Pump();
        for (const Heard& h : white.heard)
            EXPECT_EQ(h.method, "RpcMoveRefused") << a.what << ": Ann heard " << h.method;
        for (const Heard& h : black.heard)
            EXPECT_EQ(h.method, "RpcMoveRefused") << a.what << ": Bob heard " << h.method;
    }
    EXPECT_EQ(ledger_->Balance(black.UserId()), kCoins - 5000) << "nothing was paid";
    // The refused mover is told, so its device takes the move back.
    black.heard.clear();
    black.Move("e7e5");
    Pump();
    ASSERT_EQ(black.Methods(), std::vector<std::string>{"RpcMoveRefused"});
    EXPECT_EQ(black.heard[0].args[2], Value("it is White's move"));
    // The honest game: 1. e4 f6 2. d4 g5 3. Qh5#.
    white.heard.clear();
    black.heard.clear();
    for (auto [player, move] : {std::pair{&white, "e2e4"},
                                {&black, "f7f6"},
                                {&white, "d2d4"},
                                {&black, "g7g5"},
                                {&white, "d1h5"}}) {
        player->Move(move);
        Pump();
    }
    EXPECT_EQ(Moves(black), (std::vector<std::string>{"e2e4", "f7f6", "d2d4", "g7g5", "d1h5"}));
    EXPECT_EQ(Moves(white), Moves(black));
    ASSERT_EQ(black.heard.back().method, "RpcGameOver");
    EXPECT_EQ(black.heard.back().args, (Value::Array{Value(16), Value("White won by checkmate."),
                                                     Value(10000), Value(0), Value(true)}));
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins + 5000);
    EXPECT_EQ(ledger_->Balance(black.UserId()), kCoins - 5000);
    black.Move("e8f7");
    black.Call("RpcResign", {Value(32)});
    Pump();
    EXPECT_EQ(ledger_->Matches().begin()->second.result.winnerUserId, white.UserId()) << "settled once";
}

TEST_F(ChessRefereeRoomTest, TheServerClockDecidesAFlagFall) {
    Meet();
    Start();
    white.Move("e2e4");
    Pump();
    hub_.AdvanceMs(29990);
    Pump();
    EXPECT_NE(black.Methods().back(), "RpcGameOver");
    hub_.AdvanceMs(20);
    Pump();
    ASSERT_EQ(black.heard.back().method, "RpcGameOver");
    EXPECT_EQ(black.heard.back().args[1], Value("White won on time."));
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins + 5000);
}

TEST_F(ChessRefereeRoomTest, AgreedDrawReturnsBothStakes) {
    Meet();
    Start();
    white.Move("e2e4");
    Pump();
    black.Call("RpcOfferDraw", {}, room::RpcTarget::Others);
    Pump();
    ASSERT_EQ(white.Methods(), (std::vector<std::string>{"RpcMove", "RpcOfferDraw"}));
    white.Call("RpcClaimDraw");
    Pump();
    EXPECT_EQ(black.heard.back().args,
              (Value::Array{Value(0), Value("Draw."), Value(5000), Value(5000), Value(true)}));
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins);
    EXPECT_EQ(ledger_->Balance(black.UserId()), kCoins);
}

TEST_F(ChessRefereeRoomTest, APlayerWhoGivesUpThePlaceLosesAndTheResultWaitsForAnOfflineDevice) {
    Meet();
    Start();
    white.Move("e2e4");
    Pump();
    hub_.DropConnection(
        static_cast<room::HubClient&>(*black.client));  // offline: the place is kept, the game goes on
    Pump();
    EXPECT_EQ(ledger_->Matches().begin()->second.settled, false);
    white.Call("RpcResign", {Value(16)});
    Pump();
    EXPECT_EQ(white.heard.back().args[1], Value("Black won by resignation."));
    black.heard.clear();
    ASSERT_TRUE(black.client->RejoinRoom("4242_chess"));
    Pump(5);
    ASSERT_FALSE(black.heard.empty());
    EXPECT_EQ(black.heard.back().method, "RpcGameOver");
    EXPECT_EQ(black.heard.back().args[3], Value(10000));
}

TEST_F(ChessRefereeRoomTest, LeavingForGoodLosesTheGame) {
    Meet();
    Start();
    white.Move("e2e4");
    Pump();
    black.client->LeaveRoom(false);
    Pump();
    ASSERT_EQ(white.heard.back().method, "RpcGameOver");
    EXPECT_EQ(white.heard.back().args[1], Value("White won. Black left the game."));
    EXPECT_EQ(ledger_->Balance(white.UserId()), kCoins + 5000);
}

// ---- the same against the real server over its socket -----------------------------------------------

class ChessRefereeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::uint16_t port = testsupport::FreeLoopbackPort();
        address_ = "127.0.0.1:" + std::to_string(port);
        testsupport::RunOptions options;
        options.mergeOutput = true;
        // Its rooms are served by node threads: the referee is chosen there too.
        server_ = std::make_unique<testsupport::ChildProcess>(
            testsupport::BuiltBinary("boardgames-server"),
            std::vector<std::string>{"--listen", address_, "--http", "none", "--nodes", "2"}, options);
        ASSERT_TRUE(server_->WaitForOutput("listening on", std::chrono::seconds(20))) << server_->Output();
        white = std::make_unique<RawPlayer>(std::make_unique<room::EnetClient>(), "Ann", address_);
        black = std::make_unique<RawPlayer>(std::make_unique<room::EnetClient>(), "Bob", address_);
        ASSERT_TRUE(PumpUntil(
            [&] { return white->client->IsConnectedAndReady() && black->client->IsConnectedAndReady(); }));
    }
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            white->client->Service();
            black->client->Service();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static std::size_t Count(const RawPlayer& p, const std::string& method) {
        return static_cast<std::size_t>(std::count_if(p.heard.begin(), p.heard.end(),
                                                      [&](const Heard& h) { return h.method == method; }));
    }

    std::string address_;
    std::unique_ptr<testsupport::ChildProcess> server_;
    std::unique_ptr<RawPlayer> white;
    std::unique_ptr<RawPlayer> black;
};

TEST_F(ChessRefereeServerTest, TheRealServerRefusesAHostileClientAndTheHonestGameGoesOn) {
    room::RoomOptions options;
    options.maxPlayers = 2;
    options.customProperties = {{"chess", Value("ChessPrivateRoomClassicPrivate_5000")}};
    ASSERT_TRUE(white->client->CreateRoom("9191_chess", options));
    ASSERT_TRUE(PumpUntil([&] { return white->client->InRoom(); })) << server_->Output();
    ASSERT_TRUE(black->client->JoinRoom("9191_chess"));
    ASSERT_TRUE(PumpUntil([&] { return black->client->InRoom(); }));
    white->Call("RpcStartGame", {Value(16)});
    ASSERT_TRUE(PumpUntil([&] { return Count(*black, "RpcGameStarted") == 1; })) << server_->Output();
    // This server keeps no coins: the game is played for none.
    EXPECT_EQ(black->heard.back().args.at(1), Value(0));

    black->Move("e2e4");          // for White
    white->Move("e2e5");          // illegal
    black->Call("RpcClaimDraw");  // nothing to claim
    black->Call("RpcResign", {Value(16)});
    black->Call("RpcGameOver", {Value(32), Value("Black won."), Value(0), Value(10000), Value(true)});
    ASSERT_TRUE(PumpUntil(
        [&] { return Count(*black, "RpcMoveRefused") == 1 && Count(*white, "RpcMoveRefused") == 1; }));
    PumpUntil([] { return false; }, 300);  // long enough for anything else to come
    for (RawPlayer* p : {white.get(), black.get()}) {
        for (const Heard& h : p->heard)
            EXPECT_TRUE(h.method == "RpcGameStarted" || h.method == "RpcMoveRefused") << h.method;
    }
    // 1. e4 f6 2. d4 g5 3. Qh5#.
    std::size_t moves = 0;
    for (auto [player, move] : {std::pair{white.get(), "e2e4"},
                                {black.get(), "f7f6"},
                                {white.get(), "d2d4"},
                                {black.get(), "g7g5"},
                                {white.get(), "d1h5"}}) {
        player->Move(move);
        ++moves;
        ASSERT_TRUE(PumpUntil([&] { return Count(*black, "RpcMove") == moves; })) << move;
    }
    ASSERT_TRUE(
        PumpUntil([&] { return Count(*white, "RpcGameOver") == 1 && Count(*black, "RpcGameOver") == 1; }));
    EXPECT_EQ(black->heard.back().args,
              (Value::Array{Value(16), Value("White won by checkmate."), Value(0), Value(0), Value(true)}));
}

}  // namespace
