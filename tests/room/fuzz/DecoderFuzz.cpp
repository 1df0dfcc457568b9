#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/room/Codec.h"
#include "platform/room/MessageScan.h"
#include "platform/room/Protocol.h"
#include "tests/room/fuzz/FuzzTargets.h"

namespace roomfuzz {

namespace {

// The relay's one walk takes what the full decoding takes, no more and no less, and finds the same
// fields; content it passes on as it came is content the decoding reads.
void CompareScan(const std::uint8_t* data, std::size_t size, const room::MessageReader* m) {
    std::optional<room::MessageScan> scan;
    try {
        scan.emplace(data, size, 4096);
    } catch (const room::MalformedMessage&) {
    }
    if (scan.has_value() != (m != nullptr))
        std::abort();
    if (!m)
        return;
    if (scan->Kind() != m->Kind() || scan->FieldCount() != m->FieldCount())
        std::abort();
    for (std::size_t i = 0; i < std::min(m->FieldCount(), room::MessageScan::kKeptFields); ++i) {
        std::optional<room::Bytes> decoded;
        try {
            decoded = room::codec::EncodeValue(room::Value(room::codec::ReadArray(m->Field(i))));
        } catch (const room::MalformedMessage&) {
        }
        std::optional<std::span<const std::uint8_t>> raw;
        try {
            raw = scan->ValueArray(i);
        } catch (const room::MalformedMessage&) {
        }
        if (decoded.has_value() != raw.has_value())
            std::abort();
        if (raw && room::codec::EncodeValue(room::codec::DecodeValue(raw->data(), raw->size())) != *decoded)
            std::abort();
    }
}

}  // namespace

void FuzzDecoder(const std::uint8_t* data, std::size_t size) {
    const int peeked = room::protocol::PeekKind(data, size);
    std::optional<room::MessageReader> full;
    try {
        full.emplace(data, size, 4096);
    } catch (const room::MalformedMessage&) {
    }
    CompareScan(data, size, full ? &*full : nullptr);
    try {
        const room::MessageReader m(data, size, 4096);
        // The quick look at the kind never disagrees with the full decoding.
        if (peeked != -1 && peeked != m.Kind())
            std::abort();
        for (std::size_t i = 0; i < m.FieldCount(); ++i) {
            try {
                const room::Value v = room::codec::ReadValue(m.Field(i));
                // What decodes encodes and decodes again to the same bytes (bytes, not values: NaN).
                const room::Bytes again = room::codec::EncodeValue(v);
                if (room::codec::EncodeValue(room::codec::DecodeValue(again.data(), again.size())) != again)
                    std::abort();
            } catch (const room::MalformedMessage&) {
            }
            try {
                room::protocol::ReadOptions(m.Field(i));
            } catch (const room::MalformedMessage&) {
            }
            try {
                room::protocol::ReadSnapshot(m.Field(i));
            } catch (const room::MalformedMessage&) {
            }
        }
    } catch (const room::MalformedMessage&) {
    }
}

}  // namespace roomfuzz
