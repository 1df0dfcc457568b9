#pragma once

#include <cstdint>
#include <string>

#include "platform/room/Protocol.h"

namespace server::nodes {

// What the matchmaker lets one user do on one room node, until it expires.
struct Ticket {
    room::protocol::Kind op = room::protocol::Kind::JoinRoom;  // CreateRoom, JoinRoom or RejoinRoom
    std::string space;
    std::string room;
    std::string userId;
    std::string node;  // the node that admits it
    std::int64_t expiresUnixMs = 0;
    std::string nonce;  // tells tickets apart, so that each one is taken once
};

// Signs tickets with the secret the matchmaker and the nodes share (HMAC-SHA256), and checks them.
class TicketSigner {
public:
    explicit TicketSigner(std::string secret) : secret_(std::move(secret)) {}

    // The ticket as text: its fields and their signature, in hex digits.
    std::string Sign(const Ticket& ticket) const;
    // The ticket of a text signed with this secret; false, with why, for any other text.
    bool Verify(const std::string& text, Ticket* ticket, std::string* why) const;

    // A new secret of 32 random bytes, for nodes that are threads of one process.
    static std::string RandomSecret();

private:
    std::string Mac(const std::string& payload) const;

    std::string secret_;
};

}  // namespace server::nodes
