/*
 * Converts content values and whole messages to msgpack bytes and back. Writing recurses through
 * the value and appends to one buffer, where a message is an array holding its kind and then its
 * fields. Reading first walks the raw bytes to check sizes and nesting, then lets msgpack build
 * its object tree, and finally the typed readers turn parts of that tree into values. Bad input
 * surfaces as MalformedMessage at each of these stages, including errors thrown by msgpack itself.
 */
#include "platform/room/Codec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace room {

namespace codec {

namespace {

// Shifting the bits out lowest byte first fixes the byte order whatever the host uses: 1.0f is
// 0x3F800000 and becomes 00 00 80 3F.
void PutFloat(char* out, float f) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

float GetFloat(const char* in) {
    std::uint32_t u = 0;
    // The step through unsigned char matters where char is signed: a byte 0x80 would otherwise
    // widen to 0xFFFFFF80 and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return std::bit_cast<float>(u);
}

const char* TypeName(msgpack::type::object_type t) {
    switch (t) {
        case msgpack::type::NIL:
            return "nil";
        case msgpack::type::BOOLEAN:
            return "boolean";
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
            return "integer";
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            return "float";
        case msgpack::type::STR:
            return "string";
        case msgpack::type::BIN:
            return "bytes";
        case msgpack::type::ARRAY:
            return "array";
        case msgpack::type::MAP:
            return "map";
        case msgpack::type::EXT:
            return "extension";
    }
    return "?";
}

// Being noreturn, this lets a reader end on a call to it without a return statement.
[[noreturn]] void Wrong(const char* wanted, const msgpack::object& o) {
    throw MalformedMessage(std::string("expected ") + wanted + ", got " + TypeName(o.type));
}

}  // namespace

// Writes the msgpack float 64 form: the tag 0xcb, then eight bytes with the highest first, the
// reverse of the order used inside the vector extension. The bytes go straight into the buffer
// that the packer also appends to, so they land in sequence with packed values.
void WriteFloat(Packer& p, double value) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(value);
    char out[9];
    out[0] = static_cast<char>(0xcb);
    for (int i = 0; i < 8; ++i)
        out[1 + i] = static_cast<char>((u >> (8 * (7 - i))) & 0xff);
    p.buffer.write(out, sizeof out);
}

// The header counts bytes, not characters, and the body must supply exactly that many.
void WriteString(Packer& p, std::string_view s) {
    auto& pk = p.pk;
    pk.pack_str(static_cast<std::uint32_t>(s.size()));
    pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
}

// The header carries only a count, so exactly that many values have to follow. Elements go through
// WriteValue, which calls back here for nested arrays.
void WriteArray(Packer& p, const Value::Array& array) {
    auto& pk = p.pk;
    pk.pack_array(static_cast<std::uint32_t>(array.size()));
    for (const Value& v : array)
        WriteValue(p, v);
}

void WriteMap(Packer& p, const Value::Map& map) {
    auto& pk = p.pk;
    pk.pack_map(static_cast<std::uint32_t>(map.size()));
    for (const auto& [k, v] : map) {
        WriteString(p, k);
        WriteValue(p, v);
    }
}

void WriteValue(Packer& p, const Value& value) {
    auto& pk = p.pk;
    switch (value.type()) {
        case Value::Type::Nil:
            pk.pack_nil();
            break;
        case Value::Type::Int:
            // msgpack picks the shortest integer form that fits, so 5 takes one byte although the
            // argument is 64 bits wide.
            pk.pack_int64(value.AsInt());
            break;
        case Value::Type::Float:
            WriteFloat(p, value.AsFloat());
            break;
        case Value::Type::Bool:
            value.AsBool() ? pk.pack_true() : pk.pack_false();
            break;
        case Value::Type::String:
            WriteString(p, value.AsString());
            break;
        case Value::Type::Bytes: {
            const Bytes& b = value.AsBytes();
            pk.pack_bin(static_cast<std::uint32_t>(b.size()));
            pk.pack_bin_body(reinterpret_cast<const char*>(b.data()), static_cast<std::uint32_t>(b.size()));
            break;
        }
        case Value::Type::Vector3: {
            const Vector3 v = value.AsVector3();
            char body[12];
            PutFloat(body, v.x);
            PutFloat(body + 4, v.y);
            PutFloat(body + 8, v.z);
            // The extension header states size and type, and ReadValue accepts only this pair of
            // 12 bytes and kVector3Ext.
            pk.pack_ext(sizeof body, kVector3Ext);
            pk.pack_ext_body(body, sizeof body);
            break;
        }
        case Value::Type::Array:
            WriteArray(p, value.AsArray());
            break;
        case Value::Type::Map:
            WriteMap(p, value.AsMap());
            break;
    }
}

std::int64_t ReadInt(const msgpack::object& o) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // msgpack holds non-negative integers as unsigned 64-bit, so 2^63 and above would turn
        // negative in the cast below and are refused.
        if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw MalformedMessage("integer out of range");
        }
        return static_cast<std::int64_t>(o.via.u64);
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER)
        return o.via.i64;
    Wrong("integer", o);
}

// Both bounds are inclusive, and the full 64-bit value is compared before any caller narrows it.
// With 0 and 255, the input 300 fails with "integer 300 outside 0..255".
std::int64_t ReadInt(const msgpack::object& o, std::int64_t lowest, std::int64_t highest) {
    const std::int64_t v = ReadInt(o);
    if (v < lowest || v > highest) {
        throw MalformedMessage("integer " + std::to_string(v) + " outside " + std::to_string(lowest) + ".." +
                               std::to_string(highest));
    }
    return v;
}

// There is no conversion from numbers: an integer 0 or 1 is refused.
bool ReadBool(const msgpack::object& o) {
    if (o.type != msgpack::type::BOOLEAN)
        Wrong("boolean", o);
    return o.via.boolean;
}

std::string ReadString(const msgpack::object& o, std::size_t maxLength) {
    if (o.type != msgpack::type::STR)
        Wrong("string", o);
    // The limit is in bytes, so text with multi-byte characters reaches it sooner. It is tested
    // before the string is copied.
    if (o.via.str.size > maxLength) {
        throw MalformedMessage("string of " + std::to_string(o.via.str.size) + " bytes, at most " +
                               std::to_string(maxLength) + " allowed");
    }
    return std::string(o.via.str.ptr, o.via.str.size);
}

std::vector<std::string> ReadStringList(const msgpack::object& o, std::size_t maxCount,
                                        std::size_t maxLength) {
    const msgpack::object_array& a = ReadRawArray(o);
    // The count is checked before memory is reserved for it; each string is then held to maxLength
    // separately.
    if (a.size > maxCount)
        throw MalformedMessage("list of " + std::to_string(a.size) + " strings is too long");
    std::vector<std::string> out;
    out.reserve(a.size);
    for (std::uint32_t i = 0; i < a.size; ++i)
        out.push_back(ReadString(a.ptr[i], maxLength));
    return out;
}

// Returns a reference into the given object, so it is usable only while the handle that owns the
// object lives.
const msgpack::object_array& ReadRawArray(const msgpack::object& o) {
    if (o.type != msgpack::type::ARRAY)
        Wrong("array", o);
    return o.via.array;
}

// The outermost value has depth 0 and each container passes depth + 1 to its contents. A number
// inside 16 arrays is read at depth 16 and accepted; inside 17 arrays it is refused.
Value ReadValue(const msgpack::object& o, int depth) {
    if (depth > kMaxDepth)
        throw MalformedMessage("values nested too deeply");
    switch (o.type) {
        case msgpack::type::NIL:
            return Value();
        case msgpack::type::BOOLEAN:
            return Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(ReadInt(o));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // msgpack stores both float widths in f64, so one branch serves both and a 32-bit
            // float comes back widened.
            return Value(o.via.f64);
        case msgpack::type::STR:
            return Value(std::string(o.via.str.ptr, o.via.str.size));
        case msgpack::type::BIN: {
            const auto* p = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
            return Value(Bytes(p, p + o.via.bin.size));
        }
        case msgpack::type::EXT: {
            // Type and length are both tested before the three floats are read at offsets 0, 4 and
            // 8, so a shorter body is never read past its end.
            if (o.via.ext.type() != kVector3Ext || o.via.ext.size != 12) {
                throw MalformedMessage("unknown extension type " + std::to_string(o.via.ext.type()));
            }
            const char* d = o.via.ext.data();
            return Value(Vector3{GetFloat(d), GetFloat(d + 4), GetFloat(d + 8)});
        }
        case msgpack::type::ARRAY: {
            Value::Array out;
            out.reserve(o.via.array.size);
            for (std::uint32_t i = 0; i < o.via.array.size; ++i)
                out.push_back(ReadValue(o.via.array.ptr[i], depth + 1));
            return Value(std::move(out));
        }
        case msgpack::type::MAP: {
            Value::Map out;
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const msgpack::object_kv& kv = o.via.map.ptr[i];
                if (kv.key.type != msgpack::type::STR)
                    throw MalformedMessage("map key is not a string");
                std::string key(kv.key.via.str.ptr, kv.key.via.str.size);
                // emplace leaves an existing entry alone and reports false, so a repeated key
                // rejects the whole message instead of one of the two values being dropped
                // silently.
                if (!out.emplace(std::move(key), ReadValue(kv.val, depth + 1)).second) {
                    throw MalformedMessage("duplicate map key");
                }
            }
            return Value(std::move(out));
        }
    }
    // Reached only when the type matches none of the cases above, since each case returns or
    // throws.
    throw MalformedMessage("unknown msgpack type");
}

// Testing the type first gives an error that names the wanted type, and means AsArray is called
// only on a value built from an array.
Value::Array ReadArray(const msgpack::object& o) {
    if (o.type != msgpack::type::ARRAY)
        Wrong("array", o);
    Value v = ReadValue(o);
    return std::move(v.AsArray());
}

Value::Map ReadMap(const msgpack::object& o) {
    if (o.type != msgpack::type::MAP)
        Wrong("map", o);
    Value v = ReadValue(o);
    return std::move(v.AsMap());
}

namespace {

// Bounds for one message; the transport bounds its total size before this.
const msgpack::unpack_limit kLimits(/*array*/ 65536, /*map*/ 4096, /*str*/ 1 << 24, /*bin*/ 1 << 24,
                                    /*ext*/ 64, /*depth*/ kMaxDepth + 4);

// Walks the bytes before anything is allocated: msgpack allocates every array and map at the
// size its header claims, so a small hostile message could claim gigabytes. A well-formed
// message spends at least one byte per element, so all claims together fit in its size.
// A reader may also bound the elements of all arrays and maps together, which bounds what a
// message costs to decode and relay whatever its size.
struct Validator : msgpack::null_visitor {
    Validator(std::size_t size, std::size_t maxElements) : budget(size), elements(maxElements) {}
    // Called as each container opens, with the number of elements its header claims. A 100-byte
    // message claiming a million elements fails the first test, before anything is allocated. That
    // test comes before the element limit, so such a claim is reported as undecodable, not as too
    // many elements. Depth rises only once the claim fits the budget, and end_array or end_map
    // lowers it again.
    bool Claim(std::size_t n) {
        if (n > budget || ++depth > kMaxDepth + 2)
            return false;
        if (n > elements) {
            // Returning false only stops the parser; this flag lets Unpack tell an exceeded
            // element limit from broken input.
            tooManyElements = true;
            return false;
        }
        budget -= n;
        elements -= n;
        return true;
    }
    bool start_array(std::uint32_t n) { return Claim(n); }
    bool end_array() {
        --depth;
        return true;
    }
    // Each pair counts as two elements, its key and its value, so a map of 3 claims 6. The count
    // is widened before doubling, so with a 64-bit size_t the product cannot wrap.
    bool start_map(std::uint32_t n) { return Claim(2 * static_cast<std::size_t>(n)); }
    bool end_map() {
        --depth;
        return true;
    }
    std::size_t budget;
    std::size_t elements;
    bool tooManyElements = false;
    int depth = 0;
};

// Makes two passes over the same bytes: the validator checks the claims, then msgpack builds the
// objects. The order is essential, because the second pass allocates what the headers claim.
msgpack::object_handle Unpack(const std::uint8_t* data, std::size_t size,
                              std::size_t maxElements = std::numeric_limits<std::size_t>::max()) {
    std::size_t offset = 0;
    Validator validator(size, maxElements);
    bool wellFormed = false;
    try {
        wellFormed = msgpack::parse(reinterpret_cast<const char*>(data), size, offset, validator);
    } catch (const std::exception& e) {
        throw MalformedMessage(std::string("undecodable: ") + e.what());
    }
    // Tested before wellFormed, because exceeding the limit also makes the parse fail and the
    // general message would hide the cause.
    if (validator.tooManyElements)
        throw MalformedMessage("more than " + std::to_string(maxElements) + " elements");
    if (!wellFormed)
        throw MalformedMessage("undecodable, truncated or nested too deeply");
    // Parsing succeeds once one complete object has been read, so bytes left over show up only in
    // the offset.
    if (offset != size)
        throw MalformedMessage("trailing bytes after the message");
    // The first pass left the offset at the end; unpack starts reading from it and would find
    // nothing.
    offset = 0;
    msgpack::object_handle handle;
    try {
        // Without a reference function, msgpack copies string and binary bodies into the handle's
        // own memory, so the handle does not depend on the input buffer afterwards.
        handle =
            msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, kLimits);
    } catch (const std::exception& e) {
        throw MalformedMessage(std::string("undecodable: ") + e.what());
    }
    if (offset != size)
        throw MalformedMessage("trailing bytes after the message");
    return handle;
}

}  // namespace

Bytes EncodeValue(const Value& value) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    WriteValue(packer, value);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(p, p + buffer.size());
}

// The input must hold exactly one value. No element limit is passed, so the message size and the
// fixed limits are the only bounds.
Value DecodeValue(const std::uint8_t* data, std::size_t size) {
    msgpack::object_handle handle = Unpack(data, size);
    return ReadValue(handle.get());
}

}  // namespace codec

// The array header goes out first and counts the kind as well, so kind 5 with two fields starts
// with the bytes 93 05. The caller must then write exactly fieldCount values, since nothing here
// compares the two.
MessageWriter::MessageWriter(std::uint8_t kind, std::uint32_t fieldCount) {
    packer_.pk.pack_array(fieldCount + 1);
    packer_.pk.pack_uint8(kind);
}

MessageWriter& MessageWriter::Int(std::int64_t v) {
    packer_.pk.pack_int64(v);
    return *this;
}

MessageWriter& MessageWriter::Bool(bool v) {
    v ? packer_.pk.pack_true() : packer_.pk.pack_false();
    return *this;
}

MessageWriter& MessageWriter::Str(std::string_view v) {
    codec::WriteString(packer_, v);
    return *this;
}

MessageWriter& MessageWriter::Val(const Value& v) {
    codec::WriteValue(packer_, v);
    return *this;
}

MessageWriter& MessageWriter::Arr(const Value::Array& v) {
    codec::WriteArray(packer_, v);
    return *this;
}

MessageWriter& MessageWriter::Map(const Value::Map& v) {
    codec::WriteMap(packer_, v);
    return *this;
}

// The whole list is one nested array and so counts as a single field, as it does in Arr and Map.
MessageWriter& MessageWriter::StrList(const std::vector<std::string>& v) {
    packer_.pk.pack_array(static_cast<std::uint32_t>(v.size()));
    for (const std::string& s : v)
        codec::WriteString(packer_, s);
    return *this;
}

// The bytes are appended without being parsed. A span holding two values, or part of one, would
// put the message out of step with the field count in its header.
MessageWriter& MessageWriter::Raw(std::span<const std::uint8_t> encoded) {
    buffer_.write(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    return *this;
}

// Copies the bytes and leaves the buffer as it is, so the writer can still be used afterwards.
Bytes MessageWriter::Take() const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    return Bytes(p, p + buffer_.size());
}

MessageReader::MessageReader(const std::uint8_t* data, std::size_t size, std::size_t maxElements)
    : handle_(codec::Unpack(data, size, maxElements)) {
    const msgpack::object& root = handle_.get();
    // The test for an empty array must precede the read of element 0, and it also keeps the
    // subtraction for count_ from wrapping.
    if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) {
        throw MalformedMessage("a message is an array starting with its kind");
    }
    // The range check makes the narrowing cast lossless: a kind of 256 is refused instead of
    // becoming 0.
    kind_ = static_cast<std::uint8_t>(codec::ReadInt(root.via.array.ptr[0], 0, 255));
    // Points into memory owned by handle_, so fields are valid only as long as the reader. For [7,
    // "a", true] the kind is 7, count_ is 2 and Field(0) is "a".
    fields_ = root.via.array.ptr + 1;
    count_ = root.via.array.size - 1;
}

const msgpack::object& MessageReader::Field(std::size_t i) const {
    if (i >= count_)
        throw MalformedMessage("message field " + std::to_string(i) + " is missing");
    return fields_[i];
}

// Checks a minimum, not an exact number: a message with extra fields passes. Calling it first
// reports a short message as a whole, before single fields are read.
void MessageReader::ExpectFields(std::size_t count) const {
    if (count_ < count) {
        throw MalformedMessage("message of kind " + std::to_string(kind_) + " has " + std::to_string(count_) +
                               " fields, " + std::to_string(count) + " expected");
    }
}

}  // namespace room
