/*
 * Makes and checks tickets as text of the form payload.signature, both in hex. Sign packs the
 * fields into a message and adds its HMAC; Verify splits the text, recomputes the HMAC over the
 * decoded payload, and reads the fields only once the two agree. Both sides need the same secret
 * and the same field order. Verify hands back the expiry and nonce without judging them, so those
 * checks are the caller's.
 */
#include "server/nodes/Ticket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "platform/room/Codec.h"

namespace server::nodes {

namespace {

// Written as the message's kind by Sign and compared by Verify, so a payload with another layout
// can be told by its number.
constexpr std::uint8_t kTicketFormat = 1;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would index outside kDigits. Byte 47 gives 2 and 15, so
    // "2f".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Capital digits and odd lengths are refused; empty text gives empty bytes and true. After a bad
// digit, bytes keeps what was decoded before it.
bool Unhex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = Nibble(hex[i]);
        const int low = Nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        *bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace

std::string TicketSigner::Mac(const std::string& payload) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
              reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac, &length)) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string TicketSigner::Sign(const Ticket& t) const {
    room::MessageWriter w(kTicketFormat, 7);
    w.Int(static_cast<int>(t.op))
        .Str(t.space)
        .Str(t.room)
        .Str(t.userId)
        .Str(t.node)
        .Int(t.expiresUnixMs)
        .Str(t.nonce);
    const std::string payload(w.Data(), w.Size());
    return Hex(payload) + "." + Hex(Mac(payload));
}

bool TicketSigner::Verify(const std::string& text, Ticket* t, std::string* why) const {
    // Hex has no dot, so the first one is the separator; a second would fail in Unhex.
    const std::size_t dot = text.find('.');
    std::string payload, mac;
    if (dot == std::string::npos || !Unhex(text.substr(0, dot), &payload) ||
        !Unhex(text.substr(dot + 1), &mac)) {
        *why = "a ticket that is not one";
        return false;
    }
    const std::string expected = Mac(payload);
    // The sizes are compared first because CRYPTO_memcmp reads the full length of both. It takes
    // the same time wherever the bytes differ, so timing does not tell how much of a signature
    // matched.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0) {
        *why = "a forged ticket (its signature is not the matchmaker's)";
        return false;
    }
    try {
        const room::MessageReader m(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
        if (m.Kind() != kTicketFormat)
            throw room::MalformedMessage("ticket format " + std::to_string(m.Kind()));
        m.ExpectFields(7);
        // The reads follow the order of the writes in Sign. One that throws leaves t partly
        // filled, so t counts only when the result is true.
        t->op = static_cast<room::protocol::Kind>(room::codec::ReadInt(m.Field(0), 0, 255));
        t->space = room::codec::ReadString(m.Field(1), 2 * room::protocol::kMaxNameLength + 1);
        t->room = room::codec::ReadString(m.Field(2), room::protocol::kMaxNameLength);
        t->userId = room::codec::ReadString(m.Field(3), room::protocol::kMaxNameLength);
        t->node = room::codec::ReadString(m.Field(4), room::protocol::kMaxNameLength);
        t->expiresUnixMs = room::codec::ReadInt(m.Field(5));
        t->nonce = room::codec::ReadString(m.Field(6), 64);
    } catch (const room::MalformedMessage& e) {
        *why = std::string("an unreadable ticket: ") + e.what();
        return false;
    }
    return true;
}

std::string TicketSigner::RandomSecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for the node secret");
    // The length is passed because the raw bytes may include zeros.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace server::nodes
