#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handover/OnlineSelection.h"
#include "handover/ResetAll.h"
#include "handover/SnlRoom.h"
#include "online_snl/MultiPlayerGameManager.h"
#include "online_snl/MultiPlayer_PlayerMovement.h"
#include "online_snl/MultiplayerDiceAnimator.h"
#include "online_snl/MultiplayerSnl_Controller.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/harness/Driver.h"
#include "platform/room/Log.h"
#include "platform/room/RoomListener.h"
#include "platform/shell/ShellState.h"
#include "scenes/AllScenes.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "tests/online_snl/StandInDice.h"
#include "tests/shell/CoinLedger.h"

// One device running "Snl_GamePlay" against a raw room client that plays the other device's part, both in a
// private room of the in-process hub. The raw client sends what the test says and records what it hears.
class OnlineSnlFixture : public ::testing::Test {
protected:
    static constexpr int kStake = 500;
    static constexpr int kStartCoins = 5000;
    // Pool indices 0..14: ladders from blocks 4, 9, 21, 28, 36, 51, 63, 71, snakes from 17, 34, 47, 62, 54,
    // 87 and 93 (numbers counted from 1).
    static std::vector<int32_t> Pattern() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}; }

    struct Ears : room::RoomListener {
        std::vector<room::EventData> heard;
        void OnEvent(const room::EventData& e) override { heard.push_back(e); }
    };

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        room::SetLogSink([](room::LogLevel, const std::string& text) { engine::Log::Info(text); });
        engine::Preferences::DeleteAll();
        engine::Random::Seed(3);
        engine::Wiring::ClearErrors();
        handover::ResetAll();
        // The server's dice of an earlier game.
        SNLMain::MultiPlayerGameManager::diceCommitment.clear();
        SNLMain::MultiPlayerGameManager::serverStake = -1;
        SNLMain::MultiPlayerGameManager::seenRolls.clear();
        SNLMain::MultiPlayerGameManager::serverResult.reset();
        auto ledger = std::make_unique<CoinLedger>();
        coins = ledger->rows;
        ShellState::Instance().Reset();
        ShellState::Instance().profile.Open(std::move(ledger), {"Player", kStartCoins});
        ShellState::Instance().payoutCoins = kStake;

        Connect(*master, "creator");
        Connect(*guest, "friend");
        room::RoomOptions options;
        options.maxPlayers = 2;
        options.playerTtlMs = 60000;
        ASSERT_TRUE(master->CreateRoom("4242_snl", options));
        ServiceBoth();
        ASSERT_TRUE(guest->JoinRoom("4242_snl"));
        ServiceBoth();
        ServiceBoth();
        ASSERT_EQ(master->LocalPlayer().actorNumber, 1);
        ASSERT_EQ(guest->LocalPlayer().actorNumber, 2);

        handover::SnlRoomHandOver::Instance =
            handover::SnlRoom{handover::GameMode::Classic, kStake, Pattern(), ""};
        handover::SnlRoomHandOver::playerSprite = {"avatar_2", "avatar_7"};
        handover::OnlineSelectionHandOver::gameSelectedName = "SnlPrivateRoom";
    }

    void TearDown() override {
        if (peer) {
            peer->RemoveListener(&ears);
        }
        driver.reset();
        e.reset();
        scoped.reset();
        handover::ResetAll();
        ShellState::Instance().Reset();
    }

    static void Connect(room::HubClient& client, const std::string& nick) {
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = "1.0";
        s.nickName = nick;
        client.Connect(s);
        client.Service();
        client.Service();
    }
    void ServiceBoth() {
        master->Service();
        guest->Service();
    }

    // The device's engine, its room client serviced once a frame beside the raw client's; no scene yet.
    void OpenDevice(bool asMaster) {
        device = asMaster ? master.get() : guest.get();
        peer = asMaster ? guest.get() : master.get();
        peer->AddListener(&ears);
        scoped.emplace(*device);
        e = std::make_unique<engine::Engine>();
        scenes::RegisterAllScenes();
        driver = std::make_unique<harness::Driver>(*e);
        engine::Engine* engine = e.get();
        device->SetSceneLoader([engine](const std::string& scene) { engine->LoadScene(scene); });
        e->AddPump([this] { ServiceBoth(); });
    }

    // Runs the game scene on the master's device (the creator, seat 0) or on the guest's (seat 1).
    void StartAs(bool asMaster) {
        OpenDevice(asMaster);
        std::string error;
        ASSERT_TRUE(driver->Load("Snl_GamePlay", error)) << error;
        e->Frame();
        ASSERT_NE(gm(), nullptr);
    }

    SNLMain::MultiPlayerGameManager* gm() const { return SNLMain::MultiPlayerGameManager::Instance; }
    SNLMain::MultiPlayer_PlayerMovement* token(int seat) const { return gm()->movements[seat]; }
    SNLMain::MultiplayerDiceAnimator* die(int seat) const { return gm()->playerDiceAnimator[seat]; }
    bool Interactable(int seat) const { return die(seat)->click->interactable; }
    bool Highlighted(int seat) const { return die(seat)->diceImg->activeSelf(); }

    // Every roll of this seat's die comes out as `value` (seat 0 is actor 1's).
    void Force(int seat, int value) { forced->rolls[seat + 1] = value; }
    // Puts a token on a block, as if it had walked there.
    void Place(int seat, int index) {
        token(seat)->CurrentPos = index;
        token(seat)->object().SetPosition(gm()->peces[index]->position());
    }
    room::Vector3 BlockPosition(int index) const {
        const engine::Vec3 p = gm()->peces[index]->position();
        return {p.x, p.y, p.z};
    }
    void Tap(const std::string& path) {
        std::string error;
        ASSERT_TRUE(driver->Tap(path, error)) << error;
    }
    void TapDie(int seat) { Tap(std::string("Canvas/") + (seat == 0 ? "BlueDice" : "RedDice") + "/Dice"); }

    // The raw client, as the other device, asks the server to roll and gets `value`.
    void PeerRolls(int value) {
        forced->rolls[peer->LocalPlayer().actorNumber] = value;
        ASSERT_TRUE(peer->RaiseEvent(SNLMain::RollRequest::kCode, {}));
    }
    // The raw client sends an event to the device.
    void PeerSends(std::uint8_t code, room::Value::Array content) {
        ASSERT_TRUE(peer->RaiseEvent(code, content));
    }
    // The events the raw client heard with this code, in order.
    std::vector<room::EventData> Heard(std::uint8_t code) const {
        std::vector<room::EventData> out;
        for (const auto& event : ears.heard) {
            if (event.code == code) {
                out.push_back(event);
            }
        }
        return out;
    }
    int64_t Balance() const { return ShellState::Instance().profile.GetCoins(); }

    std::shared_ptr<StandInDice::Forced> forced = std::make_shared<StandInDice::Forced>();
    room::Hub hub{StandInDice::Settings(forced)};
    std::unique_ptr<room::HubClient> master = hub.CreateClient();
    std::unique_ptr<room::HubClient> guest = hub.CreateClient();
    room::HubClient* device = nullptr;
    room::HubClient* peer = nullptr;
    Ears ears;
    std::optional<room::ScopedClient> scoped;
    std::unique_ptr<engine::Engine> e;  // after the clients: its views and listeners go first
    std::unique_ptr<harness::Driver> driver;
    std::shared_ptr<std::vector<CoinLedger::Row>> coins;
};
