#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "platform/room/Value.h"

namespace room {

// A message that does not decode, or decodes to the wrong shape.
class MalformedMessage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wire form of content values: msgpack, with a three-float vector as extension type 1
// (12 bytes, little-endian floats). Maps have string keys.
namespace codec {

constexpr std::int8_t kVector3Ext = 1;
constexpr int kMaxDepth = 16;  // nesting of arrays and maps, so hostile input cannot exhaust the stack

// msgpack's own packer writes a float with an integral value as an integer; a float must stay
// a float, so floats are written by hand into the buffer.
struct Packer {
    explicit Packer(msgpack::sbuffer& b) : buffer(b), pk(&b) {}
    msgpack::sbuffer& buffer;
    msgpack::packer<msgpack::sbuffer> pk;
};

void WriteFloat(Packer& p, double value);

void WriteValue(Packer& pk, const Value& value);
void WriteString(Packer& pk, std::string_view s);
void WriteArray(Packer& pk, const Value::Array& array);
void WriteMap(Packer& pk, const Value::Map& map);

// Readers of one msgpack object; each throws MalformedMessage on the wrong type.
std::int64_t ReadInt(const msgpack::object& o);
std::int64_t ReadInt(const msgpack::object& o, std::int64_t lowest, std::int64_t highest);
bool ReadBool(const msgpack::object& o);
std::string ReadString(const msgpack::object& o, std::size_t maxLength);
std::vector<std::string> ReadStringList(const msgpack::object& o, std::size_t maxCount,
                                        std::size_t maxLength);
Value ReadValue(const msgpack::object& o, int depth = 0);
Value::Array ReadArray(const msgpack::object& o);
Value::Map ReadMap(const msgpack::object& o);
const msgpack::object_array& ReadRawArray(const msgpack::object& o);

// A whole value to bytes and back (for tests and benchmarks of the encoder).
Bytes EncodeValue(const Value& value);
Value DecodeValue(const std::uint8_t* data, std::size_t size);

}  // namespace codec

// Builds one message: a msgpack array whose first element is the message kind.
class MessageWriter {
public:
    MessageWriter(std::uint8_t kind, std::uint32_t fieldCount);
    msgpack::packer<msgpack::sbuffer>& pk() { return packer_.pk; }
    MessageWriter& Int(std::int64_t v);
    MessageWriter& Bool(bool v);
    MessageWriter& Str(std::string_view v);
    MessageWriter& Val(const Value& v);
    MessageWriter& Arr(const Value::Array& v);
    MessageWriter& Map(const Value::Map& v);
    MessageWriter& StrList(const std::vector<std::string>& v);
    // Bytes that already are one encoded value (a relayed field), written as they are.
    MessageWriter& Raw(std::span<const std::uint8_t> encoded);
    const char* Data() const { return buffer_.data(); }
    std::size_t Size() const { return buffer_.size(); }
    Bytes Take() const;

private:
    // Most messages are small; msgpack's default first buffer of 8 KiB is a large allocation each.
    static constexpr std::size_t kFirstBufferBytes = 256;
    msgpack::sbuffer buffer_{kFirstBufferBytes};
    codec::Packer packer_{buffer_};
};

// One received message, parsed with limits: besides the fixed ones, at most maxElements array
// and map elements in all. Throws MalformedMessage.
class MessageReader {
public:
    MessageReader(const std::uint8_t* data, std::size_t size,
                  std::size_t maxElements = std::numeric_limits<std::size_t>::max());
    std::uint8_t Kind() const { return kind_; }
    std::size_t FieldCount() const { return count_; }
    // Field i (0 is the first field after the kind); throws when absent.
    const msgpack::object& Field(std::size_t i) const;
    void ExpectFields(std::size_t count) const;

private:
    msgpack::object_handle handle_;
    const msgpack::object* fields_ = nullptr;
    std::size_t count_ = 0;
    std::uint8_t kind_ = 0;
};

}  // namespace room
