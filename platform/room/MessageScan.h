#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "platform/room/Codec.h"

namespace room {

// One received message walked once, without building anything: where each of its fields' bytes
// are. It holds to what MessageReader holds to (well-formed, no trailing bytes, bounded nesting and
// sizes, at most maxElements array and map elements in all), so a message it takes is one that
// MessageReader takes, and a relay can pass a field's bytes on as they came instead of decoding
// and encoding them again. Throws MalformedMessage. The bytes must outlive the scan.
class MessageScan {
public:
    // Fields whose bytes are kept; later ones are walked and counted only.
    static constexpr std::size_t kKeptFields = 8;

    MessageScan(const std::uint8_t* data, std::size_t size,
                std::size_t maxElements = std::numeric_limits<std::size_t>::max());
    std::uint8_t Kind() const { return kind_; }
    std::size_t FieldCount() const { return count_; }
    void ExpectFields(std::size_t count) const;
    // The encoded bytes of field i (0 is the first after the kind, i < kKeptFields).
    std::span<const std::uint8_t> Field(std::size_t i) const;
    // Field i read as codec::ReadInt and codec::ReadString read it.
    std::int64_t Int(std::size_t i, std::int64_t lowest, std::int64_t highest) const;
    std::string_view Str(std::size_t i, std::size_t maxLength) const;
    // Field i's bytes, once they are known to be an array that codec::ReadArray reads (string map
    // keys without repeats, known extensions, integers in range, bounded nesting).
    std::span<const std::uint8_t> ValueArray(std::size_t i) const;

private:
    std::array<std::span<const std::uint8_t>, kKeptFields> fields_{};
    std::size_t count_ = 0;
    std::uint8_t kind_ = 0;
};

}  // namespace room
