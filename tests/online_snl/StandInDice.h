#pragma once

#include <map>
#include <memory>

#include "rules/snl/RoomCodes.h"
#include "server/Hub.h"
#include "server/RoomReferee.h"
#include "server/RoomServiceSettings.h"

// For the unit tests of one device's online game against a raw client: a stand-in for the server's referee
// that rolls what the test forces (event 8 answered with event 7 as the server), answers a device's event 9
// with a commitment of a server that keeps no matches, and relays everything else (a raw client's own roll
// too, which the device must refuse). The real referee, with its
// fair dice and its checks, is tested in tests/referee_snl and by the end-to-end tests.
class StandInDice : public server::RoomReferee {
public:
    // What the test makes the server do.
    struct Forced {
        std::map<int, int> rolls;  // actor number -> the value of every roll (1 when not forced)
        bool opens = true;         // answers a device's event 9 with the commitment
    };

    StandInDice(server::RefereeRoom& room, std::shared_ptr<Forced> forced)
        : room_(room), forced_(std::move(forced)) {}

    static server::RoomServiceSettings Settings(std::shared_ptr<Forced> forced) {
        server::RoomServiceSettings s = room::Hub::TestSettings();
        s.referees = [forced](const std::string&, const room::RoomOptions&,
                              server::RefereeRoom& room) -> std::unique_ptr<server::RoomReferee> {
            return std::make_unique<StandInDice>(room, forced);
        };
        return s;
    }

    Decision OnEvent(const server::RefereePlayer& sender, std::uint8_t code, const room::Value::Array&,
                     room::ReceiverGroup) override {
        using namespace SNLMain::RoomCodes;
        switch (code) {
            case kRollRequest: {
                auto it = forced_->rolls.find(sender.actor);
                room_.SendEvent(0, kDiceRoll, {room::Value(it == forced_->rolls.end() ? 1 : it->second)});
                return Decision::Consume();
            }
            case kGameReady:
                if (forced_->opens) {
                    room_.SendEvent(0, kDiceCommitment, {room::Value("stand-in"), room::Value(0)});
                }
                return Decision::Consume();
            default:
                return Decision::Pass();
        }
    }
    Decision OnRpc(const server::RefereePlayer&, int, std::string_view, const room::Value::Array&,
                   room::RpcTarget) override {
        return Decision::Pass();
    }
    Decision OnSetProperties(const server::RefereePlayer&, const room::Value::Map&) override {
        return Decision::Pass();
    }
    void OnPlayerEntered(const server::RefereePlayer&) override {}
    void OnPlayerLeft(const server::RefereePlayer&, bool) override {}
    void OnPlayerReturned(const server::RefereePlayer&) override {}
    void OnTimer(std::int64_t) override {}
    void OnRoomClosing() override {}

private:
    server::RefereeRoom& room_;
    std::shared_ptr<Forced> forced_;
};
