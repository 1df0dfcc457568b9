#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/EnetClient.h"
#include "server/EnetServer.h"
#include "tests/room/Recorder.h"

namespace roomtest {

// A client of the test server with its notices written down.
struct TestClient {
    room::EnetClient client;
    Recorder rec{client};
};

// The real server on a free loopback port, on its own thread, and real network clients.
class ServerFixture : public ::testing::Test {
protected:
    static server::EnetServerSettings TestSettings() {
        server::EnetServerSettings s;
        s.listen = "127.0.0.1:0";
        s.peerTimeoutMs = 1000;
        s.service.maxMessageBytes = 4096;
        s.service.maxMessageElements = 1000;
        return s;
    }

    void SetUp() override { StartServer(TestSettings()); }

    void StartServer(const server::EnetServerSettings& settings) {
        server_ = std::make_unique<server::EnetServer>(settings);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        address_ = "127.0.0.1:" + std::to_string(server_->Port());
        thread_ = std::thread([this] { server_->Run(stop_); });
    }

    void TearDown() override {
        clients_.clear();
        StopServer();
    }

    void StopServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        server_.reset();
        stop_ = false;
    }

    // A server of other settings in place of the first.
    void RestartServer(const std::function<void(server::EnetServerSettings&)>& change) {
        StopServer();
        server::EnetServerSettings s = TestSettings();
        change(s);
        StartServer(s);
    }

    room::ConnectSettings Settings(const std::string& nick, const std::string& version = "1.0",
                                   const std::string& app = "boardgames") const {
        room::ConnectSettings s;
        s.serverAddress = address_;
        s.appId = app;
        s.gameVersion = version;
        s.nickName = nick;
        s.disconnectTimeoutMs = 2000;
        return s;
    }

    // A connected client (fails the test if it does not connect within the time).
    TestClient& NewClient(const std::string& nick, const std::string& version = "1.0",
                          const std::string& app = "boardgames") {
        clients_.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients_.back();
        EXPECT_TRUE(c.client.Connect(Settings(nick, version, app)));
        EXPECT_TRUE(PumpUntil([&] { return c.client.IsConnectedAndReady(); })) << nick << " did not connect";
        return c;
    }

    // Serves every client until pred holds; false after timeoutMs.
    bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (auto& c : clients_)
                c->client.Service();
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Serves every client for a while (to show that nothing more arrives).
    void PumpFor(int ms) {
        PumpUntil([] { return false; }, ms);
    }

    bool CreateAndWait(TestClient& c, const std::string& name, const room::RoomOptions& options = {}) {
        if (!c.client.CreateRoom(name, options))
            return false;
        return PumpUntil([&] { return c.client.InRoom(); });
    }

    bool JoinAndWait(TestClient& c, const std::string& name) {
        if (!c.client.JoinRoom(name))
            return false;
        return PumpUntil([&] { return c.client.InRoom(); });
    }

    std::unique_ptr<server::EnetServer> server_;
    std::string address_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<TestClient>> clients_;
};

}  // namespace roomtest
