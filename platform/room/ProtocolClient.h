#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/room/Protocol.h"
#include "platform/room/RoomClient.h"

namespace room {

// The room client's whole behaviour over some link to a room service: the state machine,
// the room as last heard of, view owners, the server clock, and the notices. EnetClient and
// HubClient only provide the link.
class ProtocolClient : public RoomClient {
public:
    // Default arguments repeat RoomClient's, so that they hold when called on a concrete client.
    ProtocolClient();
    ~ProtocolClient() override;

    void Service() override;

    bool Connect(const ConnectSettings& settings) override;
    void Disconnect() override;
    ClientState State() const override { return state_; }
    const ConnectSettings& Settings() const override { return settings_; }

    bool JoinLobby() override;
    bool JoinRandomRoom(const Value::Map& expectedProperties = {}, int expectedMaxPlayers = 0) override;
    bool CreateRoom(const std::string& name, const RoomOptions& options = {}) override;
    bool JoinRoom(const std::string& name) override;
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options = {}) override;
    bool RejoinRoom(const std::string& name) override;
    bool LeaveRoom(bool becomeInactive = true) override;
    Replay JoinReplay() const override { return joinReplay_; }

    const RoomInfo* CurrentRoom() const override;
    Player LocalPlayer() const override;
    bool SetRoomOpen(bool open) override;
    bool SetRoomVisible(bool visible) override;
    bool SetCustomProperties(const Value::Map& properties) override;

    bool RaiseEvent(std::uint8_t code, const Value::Array& content,
                    ReceiverGroup receivers = ReceiverGroup::Others) override;
    bool Rpc(int viewId, const std::string& method, RpcTarget target, const Value::Array& args) override;

    int ViewOwner(int viewId) const override;
    bool TransferOwnership(int viewId, int newOwnerActorNr) override;

    double ServerTime() const override;
    std::int64_t ServerTimeMs() const override;
    // Round trip of the best time sample so far, in microseconds (-1 before any).
    std::int64_t RoundTripUs() const { return bestRttUs_; }
    // The server this client's link goes to now: the one it connected to, or the room node the
    // matchmaker sent it to.
    const std::string& LinkAddress() const { return linkAddress_; }

protected:
    // --- the link, provided by a subclass ---
    // Starts connecting; the link reports LinkUp or LinkDown later through PushLink...().
    virtual bool OpenLink(const ConnectSettings& settings) = 0;
    // Ends the link at once; no LinkDown follows.
    virtual void CloseLink() = 0;
    virtual void SendBytes(std::uint8_t channel, const char* data, std::size_t size) = 0;
    // Takes in what the link has received (called at the start of Service()).
    virtual void PollLink() = 0;
    // Called at the start of Service() instead of PollLink() while disconnected: a link that closes in the
    // background goes on closing.
    virtual void PollClosedLink() {}
    // The local clock, in microseconds.
    virtual std::int64_t LocalTimeUs() const = 0;

    void PushLinkUp();
    void PushLinkMessage(const std::uint8_t* data, std::size_t size);
    void PushLinkDown(DisconnectCause cause);

    void SendLevelLoad(const std::string& levelName) override;

private:
    enum class LinkEventType : std::uint8_t { Up, Message, Down, Closed };
    struct LinkEvent {
        LinkEventType type;
        std::uint64_t generation;
        DisconnectCause cause = DisconnectCause::None;
        Bytes bytes;
    };

    void HandleLinkEvent(LinkEvent& event);
    void HandleMessage(const MessageReader& m);
    void HandleJoined(const MessageReader& m);
    void HandleFailed(const MessageReader& m);
    void HandlePlayerEntered(const MessageReader& m);
    void HandlePlayerLeft(const MessageReader& m);
    void HandleRoomProperties(const MessageReader& m);
    void HandleReplayEnd(const MessageReader& m);
    // The matchmaker sends the pending request to the room node that serves it: the link moves
    // there, says hello with the ticket and sends the request again.
    void FollowRedirect(const MessageReader& m);
    // The room node welcomed this client: the request it was sent for goes out.
    void ArrivedAtNode(const MessageReader& m);
    // Calls the scene loader for a level of the room; the messages after it wait for the next Service(),
    // when the level's listeners are there to hear them.
    void FollowRoomLevel(const std::string& level);
    // Keeps the room as last heard of, for a rejoin that goes on from there.
    void KeepForRejoin();
    void HandlePong(const MessageReader& m);
    void NotifyMasterSwitched(int master);
    void TellPlayerChange(int master, const std::function<void(RoomListener&)>& notice);
    void EndConnection(DisconnectCause cause);
    // Forgets the connection and the room; events of this connection are dropped from now on.
    void DropConnection();
    void ResetRoom();
    bool CanStartRoomOperation(const char* what) const;
    bool StartJoin(protocol::Kind kind, const MessageWriter& w);
    // Every request that waits for an answer gets a deadline; RequestTimedOut fails it.
    void StartRequest(protocol::Kind kind);
    void RequestTimedOut();
    // A join that names the room and gives the options to create it with.
    bool StartJoinWithOptions(protocol::Kind kind, const std::string& name, const RoomOptions& options);
    bool RequireRoom(const char* what) const;
    // False when the message could not go: no link, or over the server's message limit (which
    // ends the connection as a protocol error).
    bool Send(const MessageWriter& w, std::uint8_t channel = protocol::kChannelReliable);
    void SendHello();
    bool SendRejoin(const std::string& name);
    void MaybePing();

    ConnectSettings settings_;
    std::string assignedUserId_;
    ClientState state_ = ClientState::Disconnected;
    ClientState stateBeforeJoin_ = ClientState::Connected;
    std::uint64_t generation_ = 0;  // one per connection; events of an older one are dropped
    std::deque<LinkEvent> inbox_;
    std::int64_t connectDeadlineUs_ = 0;
    protocol::Kind pendingRequest_ = protocol::Kind::JoinRoom;
    std::int64_t requestDeadlineUs_ = 0;
    std::size_t serverMaxMessageBytes_ = 0;  // 0: the server did not say
    bool linkUp_ = false;
    std::optional<std::string> rejoinAfterConnect_;
    std::string linkAddress_;
    // Following a redirect: the node's ticket, until the node welcomes this client.
    bool redirecting_ = false;
    std::string ticket_;
    Bytes requestMessage_;  // the pending request as sent, to send again at the node

    // The secrets that let this client take its places back, by room name (the last few).
    std::vector<std::pair<std::string, std::string>> rejoinSecrets_;

    std::optional<RoomInfo> room_;
    int localActor_ = 0;
    std::map<int, int> owners_;
    int pendingLeaves_ = 0;  // messages of a room we left are dropped until the server confirms
    Replay joinReplay_ = Replay::None;
    bool awaitingReplayEnd_ = false;
    std::uint64_t roomMessages_ = 0;  // room messages received in this place, as the server numbers them
    // The room as this client last heard of it before it lost its place's connection or left the place
    // inactive: a rejoin asks for what came after and plays it on top.
    struct Resumable {
        RoomInfo room;
        std::map<int, int> owners;
        int localActor = 0;
        std::uint64_t received = 0;
    };
    std::optional<Resumable> resumable_;
    // The room as the rejoin found it, taken up once the replay is delivered.
    std::optional<protocol::RoomSnapshot> resumedTo_;
    bool holdRest_ = false;  // the rest of this Service()'s messages wait for the next one

    // Server clock: offset from the local clock, from the best (shortest round trip) sample.
    struct TimeSample {
        std::int64_t rttUs;
        std::int64_t offsetUs;
    };
    std::vector<TimeSample> samples_;
    std::int64_t offsetUs_ = 0;
    std::int64_t bestRttUs_ = -1;
    std::int64_t lastPingUs_ = 0;
    int pingsSent_ = 0;
};

}  // namespace room
