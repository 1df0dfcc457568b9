// A hello with a session token the service cannot answer at once is finished when the lookup answers, on the
// service's own thread; what happens to the connection meanwhile decides what the answer still does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "server/RoomService.h"

namespace {

using room::protocol::Kind;

// Knows the tokens of `known`; the others wait in `asked` until the test answers them.
class HeldSessions : public server::SessionCheck {
public:
    std::map<std::string, std::string> known;
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> asked;

    std::optional<std::string> Known(const std::string& token) override {
        const auto it = known.find(token);
        return it == known.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Lookup(const std::string& token, std::function<void(const std::string&)> answer) override {
        asked.emplace_back(token, std::move(answer));
    }
};

// What the service sent each peer (the kinds), and how it closed them.
class Outbox : public server::Outbox {
public:
    std::map<server::PeerId, std::vector<int>> kinds;
    std::map<server::PeerId, room::DisconnectCause> closed;
    void Send(server::PeerId peer, std::uint8_t, const char* data, std::size_t size) override {
        kinds[peer].push_back(room::protocol::PeekKind(reinterpret_cast<const std::uint8_t*>(data), size));
    }
    void Close(server::PeerId peer, room::DisconnectCause cause) override { closed[peer] = cause; }
    bool Welcomed(server::PeerId peer) {
        for (int k : kinds[peer])
            if (k == static_cast<int>(Kind::Welcome))
                return true;
        return false;
    }
};

struct Service {
    Service() {
        settings.sessions = sessions;
        settings.helloTimeoutMs = 1000;
        service.emplace(settings, outbox);
    }
    void Hello(server::PeerId peer, const std::string& token) {
        service->OnConnect(peer, nowUs);
        SayHello(peer, token);
    }
    void SayHello(server::PeerId peer, const std::string& token) {
        Send(peer, room::MessageWriter(static_cast<std::uint8_t>(Kind::Hello), 6)
                       .Int(room::protocol::kVersion)
                       .Str("app")
                       .Str("1")
                       .Str("claimed")
                       .Str("nick")
                       .Str(token)
                       .Take());
    }
    void Send(server::PeerId peer, const room::Bytes& b) {
        nowUs += 1000;
        service->OnMessage(peer, b.data(), b.size(), nowUs);
    }
    void Tick(std::int64_t us = 1000) {
        nowUs += us;
        service->Tick(nowUs);
    }

    std::shared_ptr<HeldSessions> sessions = std::make_shared<HeldSessions>();
    server::RoomServiceSettings settings;
    Outbox outbox;
    std::optional<server::RoomService> service;
    std::int64_t nowUs = 0;
};

TEST(SessionHello, AKnownSessionIsWelcomedAtOnceAndAnUnknownOneWhenItsLookupAnswers) {
    Service s;
    s.sessions->known = {{"cached", "ann"}, {"known-bad", ""}};
    s.Hello(1, "cached");
    EXPECT_TRUE(s.outbox.Welcomed(1));
    s.Hello(2, "known-bad");
    EXPECT_EQ(s.outbox.closed.at(2), room::DisconnectCause::NotAuthenticated);
    EXPECT_TRUE(s.sessions->asked.empty()) << "neither needed the store";

    s.Hello(3, "in-store");
    s.Hello(4, "forged");
    ASSERT_EQ(s.sessions->asked.size(), 2u);
    EXPECT_FALSE(s.outbox.Welcomed(3));
    s.sessions->asked[0].second("bob");
    s.sessions->asked[1].second("");
    EXPECT_FALSE(s.outbox.Welcomed(3))
        << "answers are taken on the service's pass, not on the lookup's thread";
    s.Tick();
    EXPECT_TRUE(s.outbox.Welcomed(3));
    EXPECT_EQ(s.outbox.closed.at(4), room::DisconnectCause::NotAuthenticated);
}

TEST(SessionHello, AnAnswerForAConnectionThatEndedMeanwhileWelcomesNobody) {
    struct Case {
        const char* name;
        std::function<void(Service&)> meanwhile;
        std::optional<room::DisconnectCause> closedAs;  // how the waiting connection was closed
    };
    const Case cases[] = {
        {"Disconnected", [](Service& s) { s.service->OnDisconnect(1, s.nowUs); }, std::nullopt},
        {"HelloTimedOut", [](Service& s) { s.Tick(2'000'000); }, room::DisconnectCause::Timeout},
        {"SentBeforeWelcome",
         [](Service& s) {
             s.Send(1, room::MessageWriter(static_cast<std::uint8_t>(Kind::JoinLobby), 0).Take());
         },
         room::DisconnectCause::ProtocolError},
        {"SecondHello", [](Service& s) { s.SayHello(1, "again"); }, room::DisconnectCause::ProtocolError},
        // The same peer id, a new connection with a session the service knows: the old answer is not its own.
        {"PeerIdTakenAgain",
         [](Service& s) {
             s.service->OnDisconnect(1, s.nowUs);
             s.sessions->known = {{"other", "carol"}};
             s.Hello(1, "other");
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service s;
        s.Hello(1, "in-store");
        ASSERT_EQ(s.sessions->asked.size(), 1u);
        const std::size_t sentBefore = s.outbox.kinds[1].size();
        c.meanwhile(s);
        EXPECT_EQ(s.outbox.closed.count(1) ? std::optional(s.outbox.closed.at(1)) : std::nullopt, c.closedAs);
        const std::size_t sentMeanwhile = s.outbox.kinds[1].size();
        s.sessions->asked[0].second("bob");
        s.Tick();
        EXPECT_EQ(s.outbox.kinds[1].size(), sentMeanwhile) << "the late answer sends nothing";
        EXPECT_GE(sentMeanwhile, sentBefore);
    }
}

}  // namespace
