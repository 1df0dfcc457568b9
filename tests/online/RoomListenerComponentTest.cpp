// The room-listener component: it hears the room client exactly while it is enabled and active, and never
// outlives its object or its scene.
#include "platform/online/RoomListenerComponent.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/room/OfflineClient.h"

namespace online {
namespace {

// An offline client that delivers notices when the test says so, and counts its listeners.
class NoticeClient : public room::OfflineClient {
public:
    void DeliverEvent(std::uint8_t code) {
        const room::EventData e{code, {}, 1};
        Notify([&](room::RoomListener& l) { l.OnEvent(e); });
    }
    void DeliverJoined() {
        Notify([](room::RoomListener& l) { l.OnJoinedRoom(); });
    }
    // Touches no listener, so it is safe even if one were left dangling.
    int ListenerCount() {
        int n = 0;
        Notify([&](room::RoomListener&) { ++n; });
        return n;
    }
};

// Counts the events it hears.
RoomListenerComponent* AddCounting(engine::Object* object, NoticeClient* client, int& heard) {
    auto* listener = object->Add<RoomListenerComponent>(client);
    listener->onEvent = [&heard](const room::EventData&) { ++heard; };
    return listener;
}

class RoomListenerComponentTest : public ::testing::Test {
protected:
    NoticeClient client;  // the clients outlive the engine and so every listener
    NoticeClient other;
    engine::Engine engine;
};

TEST_F(RoomListenerComponentTest, ListensExactlyWhileEnabledAndActive) {
    int heard = 0;
    engine::Object* object = engine.CreateObject("Listener");
    RoomListenerComponent* listener = AddCounting(object, &client, heard);
    EXPECT_TRUE(listener->IsListening());
    EXPECT_EQ(client.ListenerCount(), 1);
    client.DeliverEvent(7);
    EXPECT_EQ(heard, 1);

    listener->SetEnabled(false);
    EXPECT_EQ(client.ListenerCount(), 0);
    client.DeliverEvent(7);
    listener->SetEnabled(true);
    EXPECT_EQ(client.ListenerCount(), 1);

    object->SetActive(false);
    EXPECT_EQ(client.ListenerCount(), 0);
    client.DeliverEvent(7);
    object->SetActive(true);
    EXPECT_EQ(client.ListenerCount(), 1);
    EXPECT_EQ(heard, 1) << "heard an event while disabled or inactive";

    // Stopped by hand, it stays deaf across a disable and enable until told to listen again.
    listener->StopListening();
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(client.ListenerCount(), 0);
    listener->Listen();
    EXPECT_EQ(client.ListenerCount(), 1);
    // Listening again while listening does not subscribe twice.
    listener->Listen();
    client.DeliverEvent(7);
    EXPECT_EQ(heard, 2);
}

TEST_F(RoomListenerComponentTest, AListenerUnderAnInactiveParentWaitsForItsActivation) {
    int heard = 0;
    engine::Object* parent = engine.CreateObject("Panel");
    parent->SetActive(false);
    engine::Object* child = engine.CreateObject("Slot", parent);
    RoomListenerComponent* listener = AddCounting(child, &client, heard);
    EXPECT_FALSE(listener->IsListening());
    listener->StopListening();
    listener->Listen();  // still inactive: nothing to subscribe yet
    EXPECT_EQ(client.ListenerCount(), 0);
    parent->SetActive(true);
    EXPECT_EQ(client.ListenerCount(), 1);
}

TEST_F(RoomListenerComponentTest, NothingIsLeftAfterADestroyOrASceneLoad) {
    static int heard;
    static NoticeClient* sceneClient;
    heard = 0;
    sceneClient = &client;
    engine::Engine::RegisterScene("ListenerRoom", [](engine::Engine& e) {
        AddCounting(e.CreateObject("A"), sceneClient, heard);
        AddCounting(e.CreateObject("B"), sceneClient, heard);
    });
    engine::Engine::RegisterScene("ListenerMenu", [](engine::Engine& e) { e.CreateObject("Menu"); });

    engine.LoadSceneNow("ListenerRoom");
    EXPECT_EQ(client.ListenerCount(), 2);
    engine.Destroy(engine.Find("A"));
    engine.Frame();
    EXPECT_EQ(client.ListenerCount(), 1);

    // An object kept across loads keeps listening; the scene's own go with it.
    engine::Object* kept = engine.CreateObject("Router");
    int keptHeard = 0;
    AddCounting(kept, &client, keptHeard);
    engine.KeepAcrossLoads(kept);
    engine.LoadScene("ListenerMenu");
    engine.Frame();
    EXPECT_EQ(engine.sceneName(), "ListenerMenu");
    EXPECT_EQ(client.ListenerCount(), 1);
    client.DeliverEvent(7);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(keptHeard, 1);
}

TEST_F(RoomListenerComponentTest, WithoutAClientItHearsTheProcessWideOneItSubscribedTo) {
    int heard = 0;
    RoomListenerComponent* listener = nullptr;
    {
        room::ScopedClient scoped(client);
        listener = AddCounting(engine.CreateObject("Listener"), nullptr, heard);
    }
    // The process-wide client changed since; the listener still leaves the one it joined.
    room::ScopedClient scoped(other);
    EXPECT_EQ(client.ListenerCount(), 1);
    EXPECT_EQ(other.ListenerCount(), 0);
    listener->SetEnabled(false);
    EXPECT_EQ(client.ListenerCount(), 0);
    listener->SetEnabled(true);
    EXPECT_EQ(other.ListenerCount(), 1);
}

TEST_F(RoomListenerComponentTest, ListenersThatComeAndGoDuringADeliveryAreRespected) {
    static NoticeClient* sceneClient;
    sceneClient = &client;
    engine::Engine::RegisterScene("ListenerEmpty", [](engine::Engine&) {});
    engine::Engine::RegisterScene("ListenerGame", [](engine::Engine& e) {
        static int unused;
        AddCounting(e.CreateObject("Game"), sceneClient, unused);
    });

    int firstHeard = 0, secondHeard = 0, lateHeard = 0;
    engine::Object* second = engine.CreateObject("Second");
    RoomListenerComponent* first = AddCounting(engine.CreateObject("First"), &client, firstHeard);
    AddCounting(second, &client, secondHeard);
    first->onEvent = [&](const room::EventData& e) {
        ++firstHeard;
        if (e.code != 1)
            return;
        // The second hears nothing more; a newcomer hears the next notice, not this one.
        second->SetActive(false);
        AddCounting(engine.CreateObject("Late"), &client, lateHeard);
    };
    client.DeliverEvent(1);
    EXPECT_EQ(firstHeard, 1);
    EXPECT_EQ(secondHeard, 0);
    EXPECT_EQ(lateHeard, 0);
    client.DeliverEvent(2);
    EXPECT_EQ(firstHeard, 2);
    EXPECT_EQ(secondHeard, 0);
    EXPECT_EQ(lateHeard, 1);

    // A handler that loads a scene at once destroys itself and every other listener of the scene
    // mid-delivery.
    first->onJoinedRoom = [&] { engine.LoadSceneNow("ListenerGame"); };
    client.DeliverJoined();
    EXPECT_EQ(engine.sceneName(), "ListenerGame");
    EXPECT_EQ(client.ListenerCount(), 1) << "only the new scene's listener";
}

// A component may also derive and override the notices it wants.
class Overriding : public RoomListenerComponent {
public:
    explicit Overriding(room::RoomClient* client) : RoomListenerComponent(client) {}
    int events = 0;
    bool joined = false;

protected:
    void OnEvent(const room::EventData&) override { ++events; }
    void OnJoinedRoom() override { joined = true; }
};

TEST_F(RoomListenerComponentTest, OverriddenNoticesReplaceTheHandlers) {
    auto* listener = engine.CreateObject("Derived")->Add<Overriding>(&client);
    bool handlerRan = false;
    listener->onEvent = [&](const room::EventData&) { handlerRan = true; };
    client.DeliverEvent(3);
    client.DeliverJoined();
    EXPECT_EQ(listener->events, 1);
    EXPECT_TRUE(listener->joined);
    EXPECT_FALSE(handlerRan);
}

}  // namespace
}  // namespace online
