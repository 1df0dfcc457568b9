#include "platform/online/MessageSpec.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace online {

namespace {

const char* KindText(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
            return "an integer";
        case ValueKind::String:
            return "a string";
        case ValueKind::Position:
            return "a position (three floats)";
    }
    return "?";
}

bool HasKind(const room::Value& value, ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
            return value.IsInt();
        case ValueKind::String:
            return value.IsString();
        case ValueKind::Position:
            return value.IsVector3();
    }
    return false;
}

std::string Values(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

// Counts from 1 for the reader: index 0 of a field named "roll" reads "value 1 (roll)".
std::string Element(std::size_t index, const FieldSpec& field) {
    return "value " + std::to_string(index + 1) + " (" + field.name + ")";
}

// The kind is tested first, because the reads below rely on it. An integer then passes through the
// range, the optional test and the sender's index in that order, and the first failure is
// reported: a roll of 7 with bounds 1 and 6 gives "value 1 (roll) is 7, outside 1..6".
std::optional<std::string> CheckField(std::size_t index, const FieldSpec& field, const room::Value& value,
                                      int sender) {
    if (!HasKind(value, field.kind)) {
        return Element(index, field) + " is " + room::Value::TypeName(value.type()) + ", expected " +
               KindText(field.kind);
    }
    if (field.kind == ValueKind::Position) {
        const room::Vector3 v = value.AsVector3();
        // NaN and infinity are still floats and pass the kind test, so they have to be caught
        // here.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Element(index, field) + " is " + value.ToString() + ", not three finite numbers";
        return std::nullopt;
    }
    if (field.kind != ValueKind::Int)
        return std::nullopt;
    const std::int64_t n = value.AsInt();
    if (n < field.min || n > field.max) {
        return Element(index, field) + " is " + std::to_string(n) + ", outside " + std::to_string(field.min) +
               ".." + std::to_string(field.max);
    }
    if (field.allowed && !field.allowed(n))
        return Element(index, field) + " is " + std::to_string(n) + ", not " + field.allowedText;
    // Actor numbers start at 1 and player indexes at 0, so actor 2 may only put 1 in this field.
    if (field.senderIndex && n != static_cast<std::int64_t>(sender) - 1) {
        return Element(index, field) + " is " + std::to_string(n) + ", but the sender's index is " +
               std::to_string(sender - 1);
    }
    return std::nullopt;
}

}  // namespace

FieldSpec IntField(const char* name, std::int64_t min, std::int64_t max) {
    FieldSpec f{name};
    f.min = min;
    f.max = max;
    return f;
}

FieldSpec IntField(const char* name) {
    return FieldSpec{name};
}

// The default 32-bit bounds stay in force, so the test function only sees values within them, and
// Int32At can narrow an accepted value without loss.
FieldSpec ChoiceField(const char* name, bool (*allowed)(std::int64_t), const char* allowedText) {
    FieldSpec f{name};
    f.allowed = allowed;
    f.allowedText = allowedText;
    return f;
}

FieldSpec SenderIndexField(const char* name, std::int64_t min, std::int64_t max) {
    FieldSpec f = IntField(name, min, max);
    f.senderIndex = true;
    return f;
}

FieldSpec StringField(const char* name) {
    FieldSpec f{name};
    f.kind = ValueKind::String;
    return f;
}

FieldSpec PositionField(const char* name) {
    FieldSpec f{name};
    f.kind = ValueKind::Position;
    return f;
}

const char* ToString(SenderRule rule) {
    switch (rule) {
        case SenderRule::MasterClient:
            return "the master client";
        case SenderRule::TurnHolder:
            return "the player whose turn it is";
        case SenderRule::AnyPlayer:
            return "any player";
        case SenderRule::Server:
            return "the server";
    }
    return "?";
}

// Outside a room the master stays 0, which CheckSender takes as nobody, so messages reserved for
// the master client are refused.
Roles RolesOf(const room::RoomClient& client, int turnHolder) {
    Roles roles;
    roles.local = client.LocalPlayer().actorNumber;
    if (const room::RoomInfo* info = client.CurrentRoom())
        roles.master = info->masterClientId;
    roles.turnHolder = turnHolder;
    return roles;
}

// The count has to match exactly before the loop, since both arrays are read with the same index.
// Only the first field that fails is reported.
std::optional<std::string> CheckContent(const MessageSpec& layout, const room::Value::Array& content,
                                        int sender) {
    if (content.size() != layout.fields.size()) {
        return "holds " + Values(content.size()) + ", expected " + std::to_string(layout.fields.size());
    }
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (auto why = CheckField(i, layout.fields[i], content[i], sender))
            return why;
    }
    return std::nullopt;
}

std::optional<std::string> CheckSender(const MessageSpec& layout, int sender, const Roles& roles) {
    if (layout.sender == SenderRule::Server)
        return sender == 0 ? std::nullopt : std::optional<std::string>("only the server may send it");
    if (sender <= 0)
        return std::string("it has no sending player");
    const std::string who = "only " + std::string(ToString(layout.sender));
    switch (layout.sender) {
        case SenderRule::MasterClient:
            if (roles.master == 0)
                return who + " may send it, and the room has none";
            if (sender != roles.master)
                return who + " (actor " + std::to_string(roles.master) + ") may send it";
            return std::nullopt;
        case SenderRule::TurnHolder:
            if (layout.delivery == Delivery::AllViaServer && sender == roles.local)
                return std::nullopt;
            if (roles.turnHolder == 0)
                return who + " may send it, and no turn is running";
            if (sender != roles.turnHolder)
                return who + " (actor " + std::to_string(roles.turnHolder) + ") may send it";
            return std::nullopt;
        case SenderRule::AnyPlayer:
        case SenderRule::Server:
            return std::nullopt;
    }
    return std::nullopt;
}

// With the sender checked first, the content check compares a sender's index field only against a
// real, positive actor number.
std::optional<std::string> Check(const MessageSpec& layout, const room::Value::Array& content, int sender,
                                 const Roles& roles) {
    if (auto why = CheckSender(layout, sender, roles))
        return why;
    return CheckContent(layout, content, sender);
}

void LogRefusal(const MessageSpec& layout, int sender, const std::string& reason) {
    engine::Log::Warning(std::string(layout.label) + " from actor " + std::to_string(sender) +
                         " refused: " + reason);
}

namespace {

// Only the content is checked, with the local player as its sender; the sender rule is not
// consulted. A mismatch is logged as an error, since it comes from this device's own code.
bool FitsForSending(const MessageSpec& layout, const room::Value::Array& content, int localActor) {
    if (auto why = CheckContent(layout, content, localActor)) {
        engine::Log::Error(std::string(layout.label) + " not sent: " + *why);
        return false;
    }
    return true;
}

}  // namespace

bool RaiseEvent(room::RoomClient& client, std::uint8_t code, const MessageSpec& layout,
                const room::Value::Array& content) {
    if (!FitsForSending(layout, content, client.LocalPlayer().actorNumber))
        return false;
    // With All the sender receives its own message back as an event; with Others it gets no copy.
    const room::ReceiverGroup group =
        layout.delivery == Delivery::AllViaServer ? room::ReceiverGroup::All : room::ReceiverGroup::Others;
    return client.RaiseEvent(code, content, group);
}

bool CallRemote(room::NetworkView& view, const std::string& method, const MessageSpec& layout,
                const room::Value::Array& args) {
    if (!FitsForSending(layout, args, view.Client().LocalPlayer().actorNumber))
        return false;
    const room::RpcTarget target =
        layout.delivery == Delivery::AllViaServer ? room::RpcTarget::AllViaServer : room::RpcTarget::Others;
    return view.Rpc(method, target, args);
}

}  // namespace online
