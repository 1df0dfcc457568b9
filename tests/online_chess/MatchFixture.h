#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "handover/ResetAll.h"
#include "online_chess/ChessRemoteCalls.h"
#include "online_chess/ChessboardUI.h"
#include "online_chess/GameManager.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "online_chess/RoomManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/harness/Driver.h"
#include "platform/room/NetworkView.h"
#include "platform/shell/ShellState.h"
#include "rules/chess/Fen.h"
#include "scenes/AllScenes.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "server/MemoryMatchLedger.h"
#include "server/referee/ProductReferees.h"

// The online chess scene on virtual time, its room client on an in-process hub with the server's referee
// and a ledger in memory, and a raw second client in the same room that plays the other device by hand: it
// sends the remote calls and records what arrives.
class MatchFixture : public ::testing::Test {
public:
    static constexpr int kStake = 500;
    static constexpr int kStartCoins = 5000;

protected:
    using Color = MultiPlayerChess::Color;
    using Piece = MultiPlayerChess::Piece;
    using GameManager = MultiPlayerChess::GameManager;
    using ChessboardUI = MultiPlayerChess::ChessboardUI;

    // One remote call as the second client got it; the sender's actor number lets a test tell
    // whose call it was.
    struct Received {
        std::string method;
        room::Value::Array args;
        int sender;
    };

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        engine::Random::Seed(7);
        handover::ResetAll();
        ShellState::Instance().Reset();
        GameManager::s_StartClockTime = GameManager::k_StartClockTime;
        GameManager::s_PreferredRoomName.reset();
        scenes::RegisterAllScenes();
        client = hub.CreateClient();
        installed = std::make_unique<room::ScopedClient>(*client);
        client->SetSceneLoader([this](const std::string& scene) { e.LoadScene(scene); });
        peer = hub.CreateClient();
        peerView = std::make_unique<room::NetworkView>(GameManager::kViewId, peer.get());
        std::vector<std::string> methods = {"RpcGameStarted", "RpcGameRefused", "RpcMoveRefused",
                                            "RpcGameOver"};
        for (const auto& entry : MultiPlayerChess::ChessRemoteCallTable()) {
            methods.push_back(entry.method);
        }
        for (const std::string& method : methods) {
            peerView->RegisterRpc(method,
                                  [this, method](const room::Value::Array& args, const room::RpcInfo& info) {
                                      peerReceived.push_back({method, args, info.sender.actorNumber});
                                  });
        }
        // The hub's clock follows the engine's, so the server time the match reads moves with the frames.
        e.AddPump([this] {
            const auto nowMs = static_cast<std::int64_t>(e.Time() * 1000);
            if (nowMs > hub.NowUs() / 1000) {
                hub.AdvanceMs(nowMs - hub.NowUs() / 1000);
            }
            if (client) {
                client->Service();
            }
            if (peer) {
                peer->Service();
            }
        });
    }

    void TearDown() override {
        handover::ResetAll();
        ShellState::Instance().Reset();
        GameManager::s_StartClockTime = GameManager::k_StartClockTime;
        GameManager::s_PreferredRoomName.reset();
    }

    // Both clients get the same app id and game version and differ only in the name, which also
    // serves as the user id.
    static room::ConnectSettings Settings(const std::string& name) {
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = "1";
        s.nickName = name;
        s.userId = name;
        return s;
    }

    // Both devices in one room, the first to join its master (White); the hand-over filled as the waiting
    // room leaves it; then the scene.
    void StartMatch(bool localIsWhite, int playerTtlMs = 0) {
        EnterRoom(localIsWhite, playerTtlMs);
        std::string error;
        ASSERT_TRUE(driver.Load("Chess_GP_Multiplayer", error)) << error;
        gm = e.FindFirst<GameManager>(true);
        view = e.FindFirst<ChessboardUI>(true);
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(view, nullptr);
        if (!localIsWhite) {
            PeerCall(MultiPlayerChess::StartGameCall{Color::White});
        }
        ASSERT_TRUE(
            e.RunUntil([&] { return gm->CurrentState() == GameManager::State::WaitingForFirstMove; }, 5));
        e.RunFor(0.2);  // the state's first tick
    }
    // Both devices in the room and the hand-over filled; no scene yet.
    // playerTtlMs: how long the room keeps the place of a connection that went.
    void EnterRoom(bool localIsWhite, int playerTtlMs = 0) {
        client->Connect(Settings("Ann"));
        peer->Connect(Settings("Bob"));
        e.RunFrames(3);
        room::RoomClient& first = localIsWhite ? static_cast<room::RoomClient&>(*client) : *peer;
        room::RoomClient& second = localIsWhite ? static_cast<room::RoomClient&>(*peer) : *client;
        room::RoomOptions options = MultiPlayerChess::RoomManager::Options();
        options.playerTtlMs = playerTtlMs;
        first.JoinOrCreateRoom("k3x9_chess", options);
        e.RunFrames(3);
        first.SetCustomProperties(
            {{"chess", room::Value("ChessPrivateRoomClassicPrivate_" + std::to_string(kStake))}});
        ledger->SetBalance("Ann", kStartCoins);
        ledger->SetBalance("Bob", kStartCoins);
        second.JoinRoom("k3x9_chess");
        e.RunFrames(3);
        ASSERT_TRUE(client->InRoom());
        ASSERT_TRUE(peer->InRoom());
        MultiPlayerChess::MultiplayerRoomWatingChess::Instance = handover::ChessRoom{kStake};
        MultiPlayerChess::MultiplayerRoomWatingChess::playerSprite = {"avatar_1", "avatar_2"};
        MultiPlayerChess::MultiplayerRoomWatingChess::player1 = localIsWhite ? "Ann" : "Bob";
        MultiPlayerChess::MultiplayerRoomWatingChess::player2 = localIsWhite ? "Bob" : "Ann";
    }

    // Sends a typed call the way its table entry prescribes, so the test's traffic takes the same
    // delivery as the game's. The lookup result is dereferenced at once, so Call must be a type
    // whose kMethod is in the table.
    template <typename Call>
    void PeerCall(const Call& call) {
        const auto& entry = *MultiPlayerChess::FindChessRemoteCall(Call::kMethod);
        const room::RpcTarget target = entry.layout.delivery == online::Delivery::Others
                                           ? room::RpcTarget::Others
                                           : room::RpcTarget::AllViaServer;
        peerView->Rpc(entry.method, target, MultiPlayerChess::Encode(call));
    }
    // Skips the typed encoding, so a test can send an argument list that no call type would
    // produce, or an unknown method name.
    void PeerRaw(const std::string& method, room::Value::Array args) {
        peerView->Rpc(method, room::RpcTarget::AllViaServer, std::move(args));
    }
    // The other device's move, in square names: "e7e5", "b7a8n".
    void PeerMove(const std::string& move) {
        MultiPlayerChess::MoveCall call;
        // "e7e5" is split into "e7" and "e5". Both must be real squares, since the index is
        // narrowed to a byte without a check.
        call.startIdx = static_cast<std::uint8_t>(MultiPlayerChess::Fen::SquareIdx(move.substr(0, 2)));
        call.targetIdx = static_cast<std::uint8_t>(MultiPlayerChess::Fen::SquareIdx(move.substr(2, 2)));
        // A fifth letter names the promotion piece, as the n in "b7a8n"; with four letters the
        // field keeps the default of MoveCall.
        if (move.size() > 4) {
            call.promotionPiece = MultiPlayerChess::Chessboard::CharToPiece(move[4], Color::White);
        }
        PeerCall(call);
        Settle();
    }
    // The local player's move, dragged as a finger would.
    bool Drag(const std::string& from, const std::string& to) {
        std::string error;
        const bool ok = driver.Drag(from, to, error);
        EXPECT_TRUE(ok) << error;
        Settle();
        return ok;
    }
    // Unlike Drag, this runs no settling time, so the caller runs the frames that the tap's effect
    // needs.
    bool Tap(const std::string& path) {
        std::string error;
        const bool ok = driver.Tap(path, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Long enough for the echo, an opponent's animation and a few ticks.
    void Settle() { e.RunFor(0.6); }

    std::string Fen() const { return view->PositionText(); }
    // Text under a hidden parent reads as empty, so a message that has been taken down is not
    // reported as still showing.
    std::string Message() const {
        auto* text = view->MessageTextParent->GetInChildren<engine::Text>(true);
        return view->MessageTextParent->activeInHierarchy() && text ? text->text : "";
    }
    int64_t Coins() const { return ShellState::Instance().profile.GetCoins(); }
    // Counts from the start of the test, as the fixture never clears the list; compare two counts
    // to see what a single step sent.
    int PeerReceivedCount(const std::string& method) const {
        int n = 0;
        for (const Received& r : peerReceived) {
            n += r.method == method;
        }
        return n;
    }
    // A path that resolves to nothing counts as not shown, just like an object that is inactive in
    // the hierarchy.
    bool Shown(const std::string& path) const {
        engine::Object* o = driver.Resolve(path);
        return o && o->activeInHierarchy();
    }

    // The server's referee, with the clock a test sets before its room is made.
    static server::RoomServiceSettings RefereedHub(std::shared_ptr<server::MemoryMatchLedger> ledger) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.ledger = std::move(ledger);
        s.referees = [](const std::string& name, const room::RoomOptions& options,
                        server::RefereeRoom& room) {
            server::referee::ProductRefereeSettings settings;
            settings.chess.clockSeconds = GameManager::s_StartClockTime;
            return server::referee::ProductReferees(settings)(name, options, room);
        };
        return s;
    }

    std::shared_ptr<server::MemoryMatchLedger> ledger = std::make_shared<server::MemoryMatchLedger>();
    room::Hub hub{RefereedHub(ledger)};
    std::unique_ptr<room::HubClient> client;
    std::unique_ptr<room::ScopedClient> installed;
    std::unique_ptr<room::HubClient> peer;
    std::unique_ptr<room::NetworkView> peerView;
    std::vector<Received> peerReceived;
    engine::Engine e;
    harness::Driver driver{e};
    GameManager* gm = nullptr;
    ChessboardUI* view = nullptr;
};
