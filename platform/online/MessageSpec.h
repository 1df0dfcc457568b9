#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/Decoded.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"

namespace online {

// The machinery of a game's table of room messages: for each event code or remote-call name, what its content
// holds, who may send it and how it travels. A game's decoders check every incoming message here before
// anything changes, so a handler only ever sees content of the right shape from a sender that may send it.

enum class ValueKind : std::uint8_t {
    Int,
    String,
    Position,  // a vector of three finite floats (a world position)
};

// One element of a message's content.
struct FieldSpec {
    const char* name;  // as refusals name it: "roll", "block index"
    ValueKind kind = ValueKind::Int;
    // Int: inclusive bounds; by default a 32-bit integer.
    std::int64_t min = std::numeric_limits<std::int32_t>::min();
    std::int64_t max = std::numeric_limits<std::int32_t>::max();
    // Int: a further test for values that no range describes, with the words for what passes it.
    bool (*allowed)(std::int64_t value) = nullptr;
    const char* allowedText = nullptr;
    // Int: the sender's own player index (its actor number minus 1); nobody may speak for another.
    bool senderIndex = false;
};

FieldSpec IntField(const char* name, std::int64_t min, std::int64_t max);
FieldSpec IntField(const char* name);  // any 32-bit integer
FieldSpec ChoiceField(const char* name, bool (*allowed)(std::int64_t), const char* allowedText);
FieldSpec SenderIndexField(const char* name, std::int64_t min = std::numeric_limits<std::int32_t>::min(),
                           std::int64_t max = std::numeric_limits<std::int32_t>::max());
FieldSpec StringField(const char* name);
FieldSpec PositionField(const char* name);

// Who may send a message.
enum class SenderRule : std::uint8_t {
    MasterClient,  // the room's master client only
    // The player whose turn it is. On a message relayed to all, the local player's own copy passes too: it
    // was checked before it left.
    TurnHolder,
    AnyPlayer,  // any player of the room
    Server,     // the room's referee on the server (sender actor 0); no player may send it
};

const char* ToString(SenderRule rule);

// How a message travels. Events and remote calls alike are reliable and in order.
enum class Delivery : std::uint8_t {
    Others,        // to every other player
    AllViaServer,  // through the server to every player, the sender included, in one order for all
};

// One entry of a game's table.
struct MessageSpec {
    const char* label;  // how the log names it: "room event 7", "remote call RpcMove"
    std::vector<FieldSpec> fields;
    SenderRule sender;
    Delivery delivery;
};

// Who is who on the receiving device when a message arrives (actor numbers; 0 for nobody).
struct Roles {
    int local = 0;
    int master = 0;
    int turnHolder = 0;  // the player whose turn it is; 0 while no turn is running
};

// The roles as the client knows them now, with the turn holder that the game keeps.
Roles RolesOf(const room::RoomClient& client, int turnHolder = 0);

// Why the content does not fit the layout, or nothing when it does.
std::optional<std::string> CheckContent(const MessageSpec& layout, const room::Value::Array& content,
                                        int sender);
// Why the sender may not send this message, or nothing when it may.
std::optional<std::string> CheckSender(const MessageSpec& layout, int sender, const Roles& roles);
// Both, the sender first.
std::optional<std::string> Check(const MessageSpec& layout, const room::Value::Array& content, int sender,
                                 const Roles& roles);

// Writes the one log line of a refused message: "<label> from actor <n> refused: <reason>".
void LogRefusal(const MessageSpec& layout, int sender, const std::string& reason);

template <typename Message>
Decoded<Message> Refuse(const MessageSpec& layout, int sender, std::string reason) {
    LogRefusal(layout, sender, reason);
    return Decoded<Message>::Refused(std::move(reason));
}

// Sends the content as the layout says it travels, after checking it against the layout with the local player
// as its sender (a message its peers would refuse is not sent: false, with the reason in the log).
bool RaiseEvent(room::RoomClient& client, std::uint8_t code, const MessageSpec& layout,
                const room::Value::Array& content);
bool CallRemote(room::NetworkView& view, const std::string& method, const MessageSpec& layout,
                const room::Value::Array& args);

// Reads an element that CheckContent accepted as an Int.
inline std::int32_t Int32At(const room::Value::Array& content, std::size_t index) {
    return static_cast<std::int32_t>(content[index].AsInt());
}

}  // namespace online
