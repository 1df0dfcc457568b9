#include <cstdlib>

#include "platform/room/Codec.h"
#include "platform/room/Protocol.h"
#include "tests/room/fuzz/FuzzTargets.h"

namespace roomfuzz {

void FuzzDecoder(const std::uint8_t* data, std::size_t size) {
    const int peeked = room::protocol::PeekKind(data, size);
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
