#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/ShellRoomCallbacks.h"
#include "handover/ResetAll.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/harness/Driver.h"
#include "platform/shell/ShellState.h"
#include "scenes/AllScenes.h"
#include "server/Hub.h"
#include "server/HubClient.h"
#include "tests/room/Recorder.h"

// The app's scenes on virtual time with its room client on an in-process hub, the shell's room callbacks
// routing its notices, and a second, raw client on the same hub that plays the other device by hand.
class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearMemory();
        engine::Random::Seed(7);
        handover::ResetAll();
        ShellState::Instance().Reset();
        ShellState::Instance().nameMy = "Ann";
        ShellState::Instance().avatarMy = "avatar_3";
        scenes::RegisterAllScenes();
        client = hub.CreateClient();
        installed = std::make_unique<room::ScopedClient>(*client);
        client->SetSceneLoader([this](const std::string& scene) { e.LoadScene(scene); });
        callbacks.Attach(*client);
        e.AddPump([this] {
            client->Service();
            if (peer) {
                peer->Service();
            }
        });
    }
    void TearDown() override {
        callbacks.Detach();
        handover::ResetAll();
        ShellState::Instance().Reset();
    }
    // The other device, connected with a name.
    void ConnectPeer(const std::string& name, const std::string& gameVersion = "1.0") {
        peerNotices.reset();  // it unsubscribes from the peer it watches, which must still be there
        peer = hub.CreateClient();
        peerNotices = std::make_unique<roomtest::Recorder>(*peer);
        room::ConnectSettings s;
        s.appId = "boardgames";
        s.gameVersion = gameVersion;
        s.nickName = name;
        peer->Connect(s);
        e.RunFrames(3);
    }
    bool Load(const std::string& scene) {
        std::string error;
        bool ok = driver.Load(scene, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    bool Tap(const std::string& path) {
        std::string error;
        bool ok = driver.Tap(path, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    bool WaitScene(const std::string& scene, double seconds = 5) {
        return e.RunUntil([&] { return e.sceneName() == scene; }, seconds);
    }

    // The clients outlive the engine, whose components listen to them.
    room::Hub hub;
    std::unique_ptr<room::HubClient> client;
    std::unique_ptr<room::ScopedClient> installed;
    std::unique_ptr<room::HubClient> peer;
    std::unique_ptr<roomtest::Recorder> peerNotices;
    engine::Engine e;
    harness::Driver driver{e};
    client::ShellRoomCallbacks callbacks{e};
};
