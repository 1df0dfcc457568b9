/*
 * Keeps a log of a room client's callbacks, so that a test can check afterwards what the game
 * would have been told and in which order. It registers with the client on construction and
 * unregisters on destruction, so the client has to outlive it. Callbacks append to the public
 * lists, which a test reads through Has, HasPrefix and Joined or clears between phases. Events go
 * to a list of their own, so their order relative to the lines is not recorded.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/room/RoomClient.h"

namespace roomtest {

// Writes every notice down as a short line, and keeps events whole.
class Recorder : public room::RoomListener {
public:
    explicit Recorder(room::RoomClient& client) : client_(client) { client_.AddListener(this); }
    ~Recorder() override { client_.RemoveListener(this); }

    void OnConnected() override { lines.push_back("connected"); }
    void OnJoinedLobby() override { lines.push_back("lobby"); }
    void OnJoinedRoom() override {
        lines.push_back("joined");
        // Read inside the callback, since the master may have changed by the time the test looks.
        masterWhenJoined = client_.IsMasterClient();
    }
    void OnLeftRoom() override { lines.push_back("left-room"); }
    void OnCreateRoomFailed(room::ErrorCode code, const std::string& message) override {
        lines.push_back(std::string("create-failed:") + room::ToString(code));
        // The line holds only the code; the free text goes to a list shared by the three kinds of
        // failure.
        failures.push_back(message);
    }
    void OnJoinRoomFailed(room::ErrorCode code, const std::string& message) override {
        lines.push_back(std::string("join-failed:") + room::ToString(code));
        failures.push_back(message);
    }
    void OnJoinRandomFailed(room::ErrorCode code, const std::string& message) override {
        lines.push_back(std::string("random-failed:") + room::ToString(code));
        failures.push_back(message);
    }
    void OnPlayerEnteredRoom(const room::Player& p) override {
        lines.push_back("entered:" + std::to_string(p.actorNumber) + ":" + p.nickName);
    }
    void OnPlayerLeftRoom(const room::Player& p) override {
        // A place kept for a rejoin gives "player-left:2:inactive", one given up gives
        // "player-left:2".
        lines.push_back("player-left:" + std::to_string(p.actorNumber) + (p.isInactive ? ":inactive" : ""));
        // Overwritten at each departure, so it tells about the latest one.
        masterWhenLeft = client_.IsMasterClient();
    }
    void OnMasterClientSwitched(const room::Player& p) override {
        lines.push_back("master:" + std::to_string(p.actorNumber));
    }
    void OnRoomPropertiesUpdated(const room::Value::Map&) override { lines.push_back("properties"); }
    void OnEvent(const room::EventData& e) override { events.push_back(e); }
    void OnRoomResumed(room::Replay replay) override {
        lines.push_back(std::string("resumed:") + (replay == room::Replay::Complete ? "Complete"
                                                   : replay == room::Replay::Lost   ? "Lost"
                                                                                    : "None"));
    }
    void OnDisconnected(room::DisconnectCause cause) override {
        lines.push_back(std::string("disconnected:") + room::ToString(cause));
    }

    // Matches whole lines: "player-left:2" does not find "player-left:2:inactive", while HasPrefix
    // does.
    bool Has(const std::string& line) const {
        for (const std::string& l : lines) {
            if (l == line)
                return true;
        }
        return false;
    }
    bool HasPrefix(const std::string& prefix) const {
        for (const std::string& l : lines) {
            // Searching backwards from position 0 can match only at the start of the line.
            if (l.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    // One string such as "connected joined" lets a single comparison check both the order and that
    // nothing else was reported.
    std::string Joined() const {
        std::string s;
        for (const std::string& l : lines)
            s += (s.empty() ? "" : " ") + l;
        return s;
    }

    std::vector<std::string> lines;
    std::vector<std::string> failures;  // the messages of failed requests, in order
    std::vector<room::EventData> events;
    bool masterWhenJoined = false;
    bool masterWhenLeft = false;

private:
    room::RoomClient& client_;
};

}  // namespace roomtest
